// The watermark commands: one step of finding and removing watermarks in a document session
// (analyse, read results, seeds, similar marks, keeps, selection, removal preview, commit,
// cancel), and the housekeeping of the add-watermark dialog (page capabilities, templates,
// cancelling its pending group). The step's action travels as the last path segment, the rest of
// the request as the route's body; the answer is the route's JSON reply as it came.
//
// Nothing here needs a login or keeps anything between calls. Blocks: task commands, worker
// threads only.
#pragma once

#include <string>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::types {
struct WatermarkRequest;
struct WatermarkAdditionRequest;
}  // namespace wendle::types

namespace wendle::commands {

// POST watermarks/{action} with the request's other members (top-level nulls dropped) and 180 s.
// Errors: "watermark_request_invalid" (a session id that is empty or holds anything but ASCII
// letters, digits, "-" and "_", before the sidecar is started), "watermark_response_invalid",
// "watermark_command_failed" (the body ended without an answer), and those of the client and the
// router.
app::JsonResult editor_watermark_command(app::Application& app, app::EditorSidecarState& state,
                                         std::string session_id, types::WatermarkRequest request);

// POST watermark-addition/{action} with the request's other members and 15 s. Errors:
// "watermark_request_invalid" (a session id that is not 1 to 128 ASCII letters, digits, "-" and
// "_", or an action other than "cancel", "capabilities", "templates", "save-template" and
// "delete-template", before the sidecar is started), and the rest as above.
app::JsonResult editor_watermark_addition(app::Application& app, app::EditorSidecarState& state,
                                          std::string session_id,
                                          types::WatermarkAdditionRequest request);

}  // namespace wendle::commands
