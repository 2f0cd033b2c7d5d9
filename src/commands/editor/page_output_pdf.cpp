/*
 * Checks both ids, sends one GET for the prepared output's PDF and hands back the reply's bytes.
 */
#include "commands/editor/page_output_pdf.hpp"

#include <string>
#include <utility>

#include "commands/command_frame.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::commands {

base::Result<std::vector<std::uint8_t>> fetch_page_output_pdf(
    const editor::sidecar::SidecarClient& client, std::string_view session_id,
    std::string_view output_id) {
  if (!check_route_id(session_id, kPageOutputIdInvalid) ||
      !check_route_id(output_id, kPageOutputIdInvalid))
    return base::fail(kPageOutputIdInvalid);
  // A path that can't be built answers the same code as a bad id, while an error of the exchange
  // below passes on with its own code.
  auto path = editor::router::session_route_path(session_id, {"page-outputs", output_id, "pdf"});
  if (!path) return base::fail(kPageOutputIdInvalid);
  auto answer =
      send_route(client, {.method = "GET", .path = *path, .deadline = kPageOutputDeadline});
  if (!answer) return base::fail(std::move(answer.error()));
  return reply_bytes(std::move(*answer));
}

}  // namespace wendle::commands
