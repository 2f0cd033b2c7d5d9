// Turning pages of the open document into new PDF files (an extraction or a split) and reading
// the bookmark levels a split can follow. Both need a signed-in account; neither changes the
// document. Worker threads only.
#pragma once

#include <optional>
#include <string>

#include "app/dispatch/invocation.hpp"
#include "types/page_output_requests.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The summary {"outputCount", "totalPageCount", "totalFileSize"} of the files written.
[[nodiscard]] app::JsonResult editor_page_output(app::Application& app, app::AuthState& auth,
                                                 app::EditorSidecarState& sidecar,
                                                 std::string session_id,
                                                 types::PageOutputRequest request,
                                                 std::optional<std::string> output_path,
                                                 std::optional<std::string> output_directory,
                                                 std::optional<std::string> base_name);

// {"levels": [{"level", "boundaryCount", "outputCount"}, ...]} in the sidecar's order.
[[nodiscard]] app::JsonResult editor_bookmark_summary(app::Application& app, app::AuthState& auth,
                                                      app::EditorSidecarState& sidecar,
                                                      std::string session_id);

}  // namespace wendle::commands
