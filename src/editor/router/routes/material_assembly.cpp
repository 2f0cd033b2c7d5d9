/*
 * Builds the answer of one material stream from its messages. Each message goes to the handler of
 * its branch, which checks it against what has already come, and the finish step turns the
 * collected state into JSON. The header and the cached answer exclude each other, so at most one
 * of them is ever set.
 */
#include "editor/router/routes/material_assembly.hpp"

#include <string_view>
#include <utility>
#include <variant>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;

constexpr std::string_view kResponseInvalid = "watermark_ai_response_invalid";
constexpr std::string_view kMaterialTooLarge = "watermark_ai_material_too_large";

}  // namespace

base::Result<> MaterialAssembly::accept(v2::AiMaterialChunk message) {
  using Chunk = v2::AiMaterialChunk::Chunk;
  switch (message.chunk.index()) {
    case Chunk::sending:
      return accept_sending(std::get<Chunk::sending>(std::move(message.chunk)));
    case Chunk::cached:
      return accept_cached(std::get<Chunk::cached>(std::move(message.chunk)));
    case Chunk::body:
      // Passed by reference, since the piece's bytes are appended to the body and not kept as a
      // message.
      return accept_piece(std::get<Chunk::body>(message.chunk));
    default:
      return base::fail(kResponseInvalid);
  }
}

base::Result<> MaterialAssembly::accept_sending(v2::AiSending sending) {
  if (sending_ || cached_) return base::fail(kResponseInvalid);
  if (sending.body_length > kMaterialBodyLimit) return base::fail(kMaterialTooLarge);
  sending_ = std::move(sending);
  return {};
}

base::Result<> MaterialAssembly::accept_piece(const v2::AiGatewayBody& piece) {
  if (!sending_ || cached_) return base::fail(kResponseInvalid);
  const std::uint64_t size = piece.content.size();
  // The offset is compared first, so the sum cannot wrap: by then it equals the stored size, at
  // most 16777216, and the piece adds at most 262144. After one full piece of 262144 bytes the
  // next must start at 262144; a repeat at 0 or a gap is refused.
  if (piece.offset != body_.size() || size > kMaterialPieceLimit ||
      piece.offset + size > kMaterialBodyLimit)
    return base::fail(sidecar::kBytesSequenceInvalid);
  body_.append(piece.content.begin(), piece.content.end());
  return {};
}

base::Result<> MaterialAssembly::accept_cached(v2::AiCached cached) {
  if (sending_ || cached_) return base::fail(kResponseInvalid);
  if (!cached.advice) return base::fail(kResponseInvalid);
  // Converted before anything is stored, so a failure leaves no cached answer behind.
  auto advice = codec::bridge_to_json(*cached.advice);
  if (!advice) return base::fail(std::move(advice.error()));
  cached_ = base::JsonValue{{"advice", std::move(*advice)},
                            {"billedRequestId", std::move(cached.billed_request_id)},
                            {"cached", true}};
  return {};
}

base::Result<base::JsonValue> MaterialAssembly::finish() const {
  if (cached_) return *cached_;
  if (!sending_) return base::fail(kResponseInvalid);
  // The cheap length test comes first, so a short or overlong body is refused without hashing it.
  if (body_.size() != sending_->body_length || base::sha256_hex(body_) != sending_->body_digest)
    return base::fail(sidecar::kBytesDigestMismatch);
  // A matching digest proves only that the bytes arrived intact; a JSON string also needs them to
  // be valid UTF-8.
  if (!base::is_valid_utf8(body_)) return base::fail(kResponseInvalid);
  return base::JsonValue{
      {"body", body_},
      {"bodyDigest", sending_->body_digest},
      {"cached", false},
      {"configId", sending_->config_id},
      {"configVersion", sending_->config_version},
      {"pricingVersion", sending_->pricing_version},
      {"requestDigest", sending_->request_digest},
      {"requestId", sending_->request_id},
  };
}

}  // namespace wendle::editor::router
