// The merge dialog's commands: PDF files staged in a session as merge sources, one of them
// dropped again, a chosen sequence of pages from the document and the sources written as a new
// PDF file, and a small picture of one page of a source. All need a signed-in account; none
// changes the open document. Worker threads only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "types/page_output_requests.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// {"sources": [...], "skippedDuplicates": [...]} as the sidecar staged them.
[[nodiscard]] app::JsonResult editor_merge_import(app::Application& app, app::AuthState& auth,
                                                  app::EditorSidecarState& sidecar,
                                                  std::string session_id,
                                                  std::vector<std::string> pdf_paths, bool reset);

// The page output summary of the one merged file, written at `output_path`.
[[nodiscard]] app::JsonResult editor_merge_output(app::Application& app, app::AuthState& auth,
                                                  app::EditorSidecarState& sidecar,
                                                  std::string session_id,
                                                  types::EditorMergeOutputRequest request,
                                                  std::string output_path);

// JSON null once the sidecar has dropped the source.
[[nodiscard]] app::JsonResult editor_merge_remove(app::Application& app, app::AuthState& auth,
                                                  app::EditorSidecarState& sidecar,
                                                  std::string session_id, std::string source_id);

// The page's picture as a "data:image/png;base64," URL (a JSON string); `page` counts from 1.
[[nodiscard]] app::JsonResult editor_merge_thumbnail(app::Application& app, app::AuthState& auth,
                                                     app::EditorSidecarState& sidecar,
                                                     std::string session_id, std::string source_id,
                                                     std::uint64_t page);

}  // namespace wendle::commands
