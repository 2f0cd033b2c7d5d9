/*
 * Routes a call by its table entry, either running it in place or moving it into a pool job. An
 * unknown name is detected before anything is moved, so dispatch_command_once can still read the
 * name and answer.
 */
#include "app/commands/dispatch_command.hpp"

#include <memory>

#include "app/application.hpp"
#include "app/commands/command_table.hpp"

namespace wendle::app {

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

bool dispatch_command(Application& app, Invocation& call) {
  const CommandEntry* entry = find_command(call.command);
  if (!entry) return false;
  if (entry->runs == Runs::main_thread) {
    entry->run(app, call);
    return true;
  }
  // Shared with the job, so that a job the pool refuses can still be answered here.
  auto owned = std::make_shared<Invocation>(std::move(call));
  const bool started = app.workers().submit([&app, entry, owned] { entry->run(app, *owned); });
  // The refused job never ran, so the responder still holds its sink and this is the first answer.
  if (!started) owned->responder.answer(std::unexpected(std::string(kCommandUnavailable)));
  return true;
}

bool dispatch_command_once(Application& app, Invocation call) {
  if (dispatch_command(app, call)) return true;
  call.responder.answer(std::unexpected(command_not_found_text(call.command)));
  return false;
}

}  // namespace wendle::app
