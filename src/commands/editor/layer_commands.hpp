// The layer panel's commands (the layer state of a page, a temporary view change, a structural
// change prepared as a preview, and the PDF of a revision seen through a view) and the drag
// projection of the objects the user moves on a page.
//
// Nothing here needs a login, writes a file or keeps anything between calls. Every session id,
// revision and preview id that goes into a route path is checked before the sidecar is started.
// Blocks: task commands, worker threads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::types {
struct DragLayersRequest;
struct OptionalContentRequest;
}  // namespace wendle::types

namespace wendle::commands {

// The layer state of one page (0-based), as the sidecar answered it. Errors:
// "optional_content_request_invalid" (a malformed session id), "optional_content_response_invalid",
// and those of the client and the router.
app::JsonResult editor_optional_content(app::Application& app, app::EditorSidecarState& state,
                                        std::string session_id, std::uint64_t page);

// A change of the temporary view; the page's state under the new view. Errors as above.
app::JsonResult editor_optional_content_view(app::Application& app, app::EditorSidecarState& state,
                                             std::string session_id,
                                             types::OptionalContentRequest request);

// A structural layer change as a preview candidate; its preview reply. Errors as above.
app::JsonResult editor_optional_content_preview(app::Application& app,
                                                app::EditorSidecarState& state,
                                                std::string session_id,
                                                types::OptionalContentRequest request);

// The PDF bytes of `revision` (or of the preview candidate `preview_id`) seen through
// `view_revision`, as the route delivered them. "optional_content_request_invalid" when the
// session id, the revision, the view revision or a given preview id is not 1 to 128 ASCII letters,
// digits, "-" and "_"; the errors of the client and the router otherwise.
app::BytesResult editor_optional_content_pdf(app::Application& app, app::EditorSidecarState& state,
                                             std::string session_id, std::string revision,
                                             std::string view_revision,
                                             std::optional<std::string> preview_id);

// The drag projection: one PNG layer per group and one for the rest of the page, as the sidecar
// answered them. Errors: "drag_projection_request_invalid" (a malformed session id or a request
// out of its bounds, before the sidecar is started), "drag_projection_response_invalid",
// "drag_projection_failed" (the body ended without an answer), and those of the client and the
// router.
app::JsonResult editor_drag_layers(app::Application& app, app::EditorSidecarState& state,
                                   std::string session_id, types::DragLayersRequest request);

}  // namespace wendle::commands
