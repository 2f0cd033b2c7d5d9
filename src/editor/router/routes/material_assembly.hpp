// The frozen model-request material of one ai-begin stream, assembled message by message: either
// a header (AiSending) followed by the body in consecutive pieces, or the advice the sidecar
// already holds for the plan (AiCached), and nothing else. Every piece is checked before it is
// kept, so a piece that breaks a limit is never stored; the body's length, SHA-256 and UTF-8 are
// checked once, at the end of the stream.
//
// The answer has one of two forms, written with the keys in ascending byte order:
//   material  {"body", "bodyDigest", "cached": false, "configId", "configVersion",
//              "pricingVersion", "requestDigest", "requestId"}
//   cached    {"advice", "billedRequestId", "cached": true}
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// The longest body a header may announce, and the end no piece may reach past.
inline constexpr std::uint64_t kMaterialBodyLimit = 16 * 1024 * 1024;
// The longest piece of the body one message may carry.
inline constexpr std::size_t kMaterialPieceLimit = 256 * 1024;

class MaterialAssembly {
 public:
  // Takes the next message of the stream. Errors: "watermark_ai_response_invalid" (a message with
  // no branch, a second header or cached answer, a piece before the header or after a cached
  // answer, a cached answer without advice), "watermark_ai_material_too_large" (a header that
  // announces more than kMaterialBodyLimit), "sidecar_bytes_sequence_invalid" (a piece not at the
  // next offset, longer than kMaterialPieceLimit or reaching past kMaterialBodyLimit), and the
  // codec's error for advice it cannot convert. Give it nothing more after an error.
  [[nodiscard]] base::Result<> accept(protocol::v2::AiMaterialChunk message);

  // The answer once the stream has ended cleanly. Errors: "watermark_ai_response_invalid" (neither
  // header nor cached answer, or a body that is not UTF-8), "sidecar_bytes_digest_mismatch" (more
  // or fewer bytes than announced, or a SHA-256 other than the announced lower-case digest).
  [[nodiscard]] base::Result<base::JsonValue> finish() const;

 private:
  [[nodiscard]] base::Result<> accept_sending(protocol::v2::AiSending sending);
  [[nodiscard]] base::Result<> accept_piece(const protocol::v2::AiGatewayBody& piece);
  [[nodiscard]] base::Result<> accept_cached(protocol::v2::AiCached cached);

  std::optional<protocol::v2::AiSending> sending_;
  // Grows as pieces come; the announced length is not reserved, so a header alone costs nothing.
  std::string body_;
  std::optional<base::JsonValue> cached_;
};

}  // namespace wendle::editor::router
