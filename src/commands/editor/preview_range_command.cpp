/*
 * Checks a byte range and two ids, then asks the sidecar for that slice of a preview's PDF with
 * one ranged GET.
 */
#include "commands/editor/preview_range_command.hpp"

#include <chrono>
#include <string_view>

#include "base/path_safe_id.hpp"
#include "commands/command_frame.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kRangeInvalid = "editor_preview_range_invalid";
constexpr std::chrono::seconds kRangeDeadline{15};

}  // namespace

BytesResult editor_preview_pdf_range(Application& app, app::EditorSidecarState& state,
                                     std::string session_id, std::string preview_id,
                                     std::uint64_t start, std::uint64_t end) {
  // Equal ends are valid and mean a single byte. The length of the PDF isn't known at this point,
  // so only the order of the ends is tested.
  if (end < start || !base::is_path_safe_id(preview_id) || !base::is_path_safe_id(session_id))
    return base::fail(kRangeInvalid);
  auto path = editor::router::session_route_path(session_id, {"previews", preview_id, "pdf"});
  if (!path) return base::fail(kRangeInvalid);
  // Both ends count, as in an HTTP Range header: 0 and 1023 give "bytes=0-1023", which asks for
  // 1024 bytes.
  const std::string range = "bytes=" + std::to_string(start) + "-" + std::to_string(end);
  return bytes_reply(
      route_to_sidecar(
          borrow_sidecar(app, state),
          {.method = "GET", .path = *path, .range = range, .deadline = kRangeDeadline}),
      "sidecar_response_invalid");
}

}  // namespace wendle::commands
