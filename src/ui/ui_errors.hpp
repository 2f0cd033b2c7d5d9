// The error texts the desktop shell answers itself: to the page, when a call or the shell's own
// facilities fail, and to the program, when the shell cannot be built or run. Texts that carry a
// name (a command, a window) are built where they are used.
#pragma once

#include <string_view>

namespace wendle::ui {

// A file dialog ended without an answer (the shell closed it, or the window went away first).
inline constexpr std::string_view kDialogFailed = "dialog_failed";
// A page from anywhere but the application's own origin posted to the command bridge.
inline constexpr std::string_view kForeignPageText =
    "the command bridge answers only the application's own page";
// A command's JSON answer could not be handed to the page.
inline constexpr std::string_view kAnswerNotJsonText = "the answer is not valid JSON";
// Events sent after the window has closed.
inline constexpr std::string_view kWindowClosedText = "the window has closed";
// build() or run() called out of turn.
inline constexpr std::string_view kShellBuiltText = "the shell is built already";
inline constexpr std::string_view kShellNotReadyText = "the shell is not ready to run";

}  // namespace wendle::ui
