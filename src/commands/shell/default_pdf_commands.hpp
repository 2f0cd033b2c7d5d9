// The account screen's two commands about the default PDF application: whether this program is
// it, and the desktop's settings where the user can change that.
#pragma once

#include <string_view>

#include "commands/command_results.hpp"

namespace wendle::app {}  // namespace wendle::app

namespace wendle::commands {

inline constexpr std::string_view kDefaultSettingsFailed = "default_settings_failed";

// "default", "other" or "unknown" as a JSON string; never fails. Reads the desktop's
// associations: a task, never the main thread.
JsonResult default_pdf_status(Application& app);

// Starts the desktop's default-applications settings and does not wait for them: JSON null, or
// "default_settings_failed" when no settings program is found or it cannot be started. Main
// thread.
JsonResult default_pdf_settings(Application& app);

}  // namespace wendle::commands
