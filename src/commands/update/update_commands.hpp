// The bodies of the update commands: the check and the opening of the offered download. Both
// block on the network or the opener: tasks, never the main thread.
#pragma once

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct UpdateState;
}  // namespace wendle::app

namespace wendle::commands {

// {"currentVersion", "upgrade": the offer without its download link, or null}; the link (or none)
// replaces the one the state kept. The API base is read from the environment at every check.
// Errors: "UPDATE_INVALID_ENDPOINT", "UPDATE_CHECK_FAILED", "UPDATE_INVALID_VERSION",
// "UPDATE_INVALID_RESPONSE", "UPDATE_INVALID_DOWNLOAD", "UPDATE_STATE_FAILED".
app::JsonResult update_check(app::Application& app, app::UpdateState& state);

// Opens the kept link in the browser and answers null; the link stays kept. Errors:
// "UPDATE_STATE_FAILED", "UPDATE_NO_DOWNLOAD", "UPDATE_INVALID_DOWNLOAD", "UPDATE_OPEN_FAILED".
app::JsonResult update_open_download(app::Application& app, app::UpdateState& state);

}  // namespace wendle::commands
