/*
 * Fetches one rendered page of an extract and returns it as a data URL. Ids and page number are
 * checked first, then the page is requested, and the reply is encoded only after its size and
 * opening bytes have passed as a PNG.
 */
#include "commands/agent/agent_extract_preview.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/image_signatures.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/output_ids.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::commands {
namespace {

namespace agent = services::agent;

constexpr std::chrono::seconds kPreviewDeadline{15};

// The lower bound is tested first because std::equal reads as many bytes as the signature has, and
// would run past the end of a shorter reply. The upper bound is inclusive: 4,194,304 bytes pass,
// one more does not.
bool is_png_preview(const std::vector<std::uint8_t>& bytes) {
  const std::string_view png = base::kPngSignature;
  return bytes.size() >= png.size() && bytes.size() <= kMaxExtractPreviewBytes &&
         std::equal(png.begin(), png.end(), bytes.begin(), [](char expected, std::uint8_t byte) {
           // PNG data opens with byte 137, which is -119 where char is signed; without the cast
           // the two would compare unequal.
           return static_cast<char>(byte) == expected;
         });
}

}  // namespace

base::Result<std::string> fetch_agent_extract_preview(const SidecarAccess& sidecar,
                                                      std::string_view session_id,
                                                      std::string_view output_id,
                                                      std::uint64_t page_number) {
  if (auto ids = editor::sidecar::validate_output_ids(session_id, output_id); !ids)
    return base::fail(std::move(ids.error()));
  if (page_number == 0 || page_number > kMaxExtractPreviewPage)
    return base::fail(agent::kAgentExtractPreviewPageInvalid);
  const std::string page = std::to_string(page_number);
  auto path = editor::router::session_route_path(session_id,
                                                 {"agent", "extract", output_id, "preview", page});
  if (!path) return base::fail(std::move(path.error()));
  auto answer =
      route_to_sidecar(sidecar, {.method = "GET", .path = *path, .deadline = kPreviewDeadline});
  if (!answer) return base::fail(std::move(answer.error()));
  const std::vector<std::uint8_t> bytes = reply_bytes(std::move(*answer));
  if (!is_png_preview(bytes)) return base::fail(agent::kAgentExtractPreviewInvalid);
  // Base64 turns 3 bytes into 4 characters, so the largest accepted page gives 5,592,408
  // characters after the prefix.
  return "data:image/png;base64," + base::base64_encode(bytes);
}

}  // namespace wendle::commands
