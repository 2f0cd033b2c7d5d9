// The bodies of the update commands: the check and the opening of the offered download. Both
// block on the network or the opener: tasks, never the main thread.
#pragma once

#include "commands/command_results.hpp"

namespace wendle::app {
struct UpdateState;
}  // namespace wendle::app

namespace wendle::commands {

// {"currentVersion", "upgrade": the offer without its download link, or null}; the link (or none)
// replaces the one the state kept. The API base is read from the environment at every check.
// Errors: "UPDATE_INVALID_ENDPOINT", "UPDATE_CHECK_FAILED", "UPDATE_INVALID_VERSION",
// "UPDATE_INVALID_RESPONSE", "UPDATE_INVALID_DOWNLOAD", "UPDATE_STATE_FAILED".
JsonResult update_check(Application& app, app::UpdateState& state);

// Opens the kept link in the browser and answers null; the link stays kept. Errors:
// "UPDATE_STATE_FAILED", "UPDATE_NO_DOWNLOAD", "UPDATE_INVALID_DOWNLOAD", "UPDATE_OPEN_FAILED".
JsonResult update_open_download(Application& app, app::UpdateState& state);

}  // namespace wendle::commands
