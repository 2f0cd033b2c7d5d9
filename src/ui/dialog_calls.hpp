// The dialog facility as the front end calls it directly through the bridge (not through the
// application's commands): "dialog:open" and "dialog:save", each allowed by the permission of the
// same name. Options: {"multiple": bool, "directory": bool (open: choose a folder), "filters":
// [{"name", "extensions"}], "defaultPath", "title"}, all optional. Answer: null when cancelled;
// otherwise the chosen path, or for "multiple" the list of paths. A dialog closed by the shell
// rejects the call with "dialog_failed".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/dispatch/invocation.hpp"
#include "base/command_args.hpp"
#include "base/result.hpp"
#include "ui/dialog_runner.hpp"

namespace wendle::ui {

inline constexpr std::string_view kDialogOpenCall = "dialog:open";
inline constexpr std::string_view kDialogSaveCall = "dialog:save";

// The permission a facility call needs; none for a name that is not a facility call.
std::optional<std::string_view> facility_permission(std::string_view call);

// The dialog a call asks for; the error is the text the call is rejected with.
[[nodiscard]] base::Result<DialogSpec> dialog_spec_of_call(std::string_view call,
                                                           const base::InvokePayload& payload);

// The call's answer to the dialog's result. Paths that are not valid UTF-8 cannot be written as
// JSON text and are left out.
app::CommandAnswer dialog_call_answer(const DialogSpec& spec, const app::FileDialogResult& result);

}  // namespace wendle::ui
