#include "app/dispatch/dispatch_command.hpp"

#include <memory>

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "base/echo_clip.hpp"

namespace wendle::app {

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += base::clip_echo(name);
  text += " not found";
  return text;
}

void dispatch_command_entry(Application& app, const CommandEntry& entry, Invocation& call) {
  if (entry.runs == Runs::main_thread) return entry.run(app, call);
  // Shared with the job, so that a job the pool refuses can still be answered here.
  auto owned = std::make_shared<Invocation>(std::move(call));
  const bool started = app.workers().submit([&app, &entry, owned] { entry.run(app, *owned); });
  if (!started) owned->responder.answer(base::fail(kCommandUnavailable));
}

bool dispatch_command(Application& app, CommandLookup lookup, Invocation& call) {
  const CommandEntry* entry = lookup(call.command);
  if (!entry) return false;
  dispatch_command_entry(app, *entry, call);
  return true;
}

bool dispatch_command_once(Application& app, CommandLookup lookup, Invocation call) {
  if (dispatch_command(app, lookup, call)) return true;
  call.responder.answer(base::fail(command_not_found_text(call.command)));
  return false;
}

}  // namespace wendle::app
