// The calls the page makes of GtkShell: the launch picture's, the file dialogs' (each under its
// permission), and the application's commands, which go to the command hook.
#include <string>
#include <string_view>
#include <utility>

#include "app/dispatch/dispatch_command.hpp"
#include "base/echo_clip.hpp"
#include "ui/bridge_messages.hpp"
#include "ui/dialog_calls.hpp"
#include "ui/gtk_shell_impl.hpp"

namespace wendle::ui {
namespace {

std::string not_allowed_text(std::string_view command, std::string_view label) {
  std::string text = base::clip_echo(command);
  text += " not allowed on window ";
  text += label;
  return text;
}

}  // namespace

// Tries the launch picture's commands first, which need no permission, then the dialogs', then
// hands the rest to the application. Each path either answers the responder or moves it on to
// whoever will.
void GtkShell::Impl::route(app::Invocation call) {
  const std::string_view label = context.main_window.label;
  if (call.command == kLaunchPictureDoneCommand) {
    end_launch_picture();
    return call.responder.answer(app::CommandSuccess{app::json_null()});
  }
  if (call.command == kLaunchPictureLayoutCommand) {
    check_launch_picture_layout(call.payload);
    return call.responder.answer(app::CommandSuccess{app::json_null()});
  }
  // A command with no facility permission is not a dialog's and falls through to the application's
  // check below.
  if (auto permission = facility_permission(call.command)) {
    if (!context.allows(label, *permission)) {
      return call.responder.answer(base::fail(not_allowed_text(call.command, label)));
    }
    // Read only after the permission check, so a refused call gets the refusal whatever its
    // payload holds.
    auto spec = dialog_spec_of_call(call.command, call.payload);
    if (!spec) return call.responder.answer(base::fail(std::move(spec.error())));
    // A copy, because the dialog consumes one spec while the completion keeps the other to shape
    // its answer.
    DialogSpec shown = *spec;
    dialogs->show(std::move(shown),
                  [spec = std::move(*spec),
                   responder = std::move(call.responder)](app::FileDialogResult result) mutable {
                    // Runs when the dialog reports its result, maybe long after `route` has
                    // returned, so the lambda owns all it needs.
                    responder.answer(dialog_call_answer(spec, result));
                  });
    return;
  }
  if (!context.allows(label, kAppCommandsPermission)) {
    return call.responder.answer(base::fail(not_allowed_text(call.command, label)));
  }
  // With no hook set, a permitted command is answered as one that does not exist.
  if (!hooks.command) {
    return call.responder.answer(base::fail(app::command_not_found_text(call.command)));
  }
  // The responder goes along with the call, so answering is now up to the hook.
  hooks.command(std::move(call));
}

}  // namespace wendle::ui
