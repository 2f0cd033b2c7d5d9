// Turning the outputs the sidecar prepared into files: the reply that lists them, the fetch of
// every output's PDF, the checks of the reply against the request and the targets, and the
// writes. An extraction replaces its one chosen file; the files of a split are only ever put
// under names that are free at that moment. Blocks on the sidecar and the file system: worker
// threads only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "types/editor_results.hpp"
#include "types/page_output_requests.hpp"
#include "types/prepared_page_output.hpp"

namespace wendle::commands {

// Where the files go: a path for an extraction, a folder and a base name for a split. Which of
// them must be given depends on what the sidecar reports it prepared.
struct PageOutputTargets {
  std::optional<std::string> output_path;
  std::optional<std::string> output_directory;
  std::optional<std::string> base_name;
};

// Prepares, fetches, checks and writes the outputs of `request` for a session whose id has been
// checked. The page output summary, or the first failure's code; the files written before a
// failure stay, no temporary file does.
[[nodiscard]] JsonResult run_page_output(const editor::sidecar::SidecarClient& client,
                                         std::string_view session_id,
                                         const types::PageOutputRequest& request,
                                         const PageOutputTargets& targets);

// A prepare reply read as the list of prepared outputs; `response_invalid` for anything else.
[[nodiscard]] base::Result<types::PreparedPageOutputResponse> prepared_output_reply(
    editor::router::RouteAnswer answer, std::string_view response_invalid);

[[nodiscard]] JsonText page_output_summary_json(const types::PageOutputSummary& summary);

}  // namespace wendle::commands
