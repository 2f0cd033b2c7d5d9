// The command bridge's entry: finds the command by name, runs it on the calling thread or as a job
// on the worker pool, and makes sure every call is answered exactly once.
#pragma once

#include <string>
#include <string_view>

#include "app/commands/invocation.hpp"

namespace wendle::app {

class Application;

// "Command {name} not found", with the name exactly as sent.
std::string command_not_found_text(std::string_view name);

// True when the name is one of the commands; the call is then taken over and answered (on this
// thread for the main-thread commands, from a worker job for the others), also when its arguments
// or its body fail. False for any other name; the call is then left untouched and unanswered.
// Main thread.
bool dispatch_command(Application& app, Invocation& call);

// The handler the shell installs: dispatches the call and answers an unknown name with
// command_not_found_text. Returns what dispatch_command returned. Main thread.
bool dispatch_command_once(Application& app, Invocation call);

}  // namespace wendle::app
