// Whether this program is the desktop's default PDF application, and the way to the desktop's own
// page for changing that. The program only reads the association: choosing the default
// application is the user's, in the desktop's settings.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace wendle::platform {

// The desktop file this program is installed under; its name is the application id GIO reports.
inline constexpr std::string_view kOwnDesktopId = "com.velmora.orvane.wendle.desktop";

enum class DefaultPdfStatus {
  is_default,  // the default handler of PDF documents is this program
  other,       // another application is
  unknown,     // the desktop names none
};

// "default", "other" or "unknown": the texts the front end receives.
[[nodiscard]] std::string_view default_pdf_status_text(DefaultPdfStatus status);

// Asks GIO for the default handler of "application/pdf" (recommended handlers only when no
// default is set, as GIO does) and compares its desktop id with kOwnDesktopId, ASCII case
// ignored. Never fails: no handler is `unknown`. GIO reads the desktop's association files once
// per process and keeps what it read. Blocks on the file system: worker threads only.
[[nodiscard]] DefaultPdfStatus query_default_pdf_status();

// The desktop programs that show the default-applications settings, each with its arguments,
// in the order they are tried.
struct SettingsProgram {
  std::string_view name;
  std::string_view argument;  // empty: none
};
inline constexpr SettingsProgram kDefaultAppsSettingsPrograms[] = {
    {"gnome-control-center", "default-apps"},
    {"systemsettings", "kcm_componentchooser"},
    {"xfce4-mime-settings", ""},
};

// Starts the first of kDefaultAppsSettingsPrograms found in an absolute folder of $PATH, with an
// argument vector (no shell), every standard stream on the null device. The settings program is
// not waited for: a background thread reaps it when it ends. The error's code is "no settings
// program on PATH" or the system's text of the failed start. Returns once the program has
// started; fit for the main thread.
[[nodiscard]] base::Result<> open_default_apps_settings();

}  // namespace wendle::platform
