// The annotation commands: the document's annotations with the glyphs text-markup tools select
// on, the document (or a preview) drawn with chosen annotations hidden, and the stamp template
// library. Each runs its body as a job of its own; a body that ends without an answer is
// "annotation_command_failed". No login is needed; the session id is checked before the sidecar
// is started. Blocks: task commands, worker threads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::types {
struct StampLibraryRequest;
}  // namespace wendle::types

namespace wendle::commands {

// The annotations of one page (0-based) or, without a page, of the whole document, at
// `expected_revision`. Errors: "annotation_request_invalid", "annotation_response_invalid", and
// those of the client and the router.
app::JsonResult editor_annotations(app::Application& app, app::EditorSidecarState& state,
                                   std::string session_id, std::string expected_revision,
                                   std::optional<std::uint32_t> page);

// The PDF bytes of the document at `expected_revision`, or of the preview `preview_id`, with
// review annotations hidden: all of them without `hidden_ids`, exactly the listed ones with it
// (none for an empty list). Errors: "annotation_request_invalid", and those of the client and the
// router.
app::BytesResult editor_annotations_view(app::Application& app, app::EditorSidecarState& state,
                                         std::string session_id, std::string expected_revision,
                                         std::optional<std::string> preview_id,
                                         std::optional<std::vector<std::string>> hidden_ids);

// Lists, saves, removes or marks as recent a stamp template; the whole library as the sidecar
// answered it. Errors: "annotation_stamp_request_invalid" (a malformed session id, an action
// other than "list", "save", "remove" and "recent"), "annotation_stamp_response_invalid", and
// those of the client and the router.
app::JsonResult editor_stamp_library(app::Application& app, app::EditorSidecarState& state,
                                     std::string session_id, types::StampLibraryRequest request);

}  // namespace wendle::commands
