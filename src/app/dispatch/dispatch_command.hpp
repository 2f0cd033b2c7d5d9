// The command bridge's entry: finds the command by name in the table it is given, runs it on the
// calling thread or as a job on the worker pool, and makes sure every call is answered exactly
// once. The table itself lives above the application (src/commands); main.cpp hands it in.
#pragma once

#include <string>
#include <string_view>

#include "app/dispatch/command_entry.hpp"
#include "app/dispatch/invocation.hpp"

namespace wendle::app {

class Application;

// Finds the command of exactly this name, or null.
using CommandLookup = const CommandEntry* (*)(std::string_view name);

// "Command {name} not found", with the name as sent (its first few hundred bytes: clip_echo). The
// one source of this text.
std::string command_not_found_text(std::string_view name);

// Takes the call over and runs `entry` as the table's commands run: inside this call for a
// main-thread command, else as a job of its own on the worker pool, in the lane its row names
// (command_lanes.hpp). The call is answered also when its arguments or its body fail,
// kCommandFailed when the body throws, kCommandUnavailable when the pool cannot take the job, and
// "sidecar_subscription_cancelled" for a page read not answered within its deadline and a grace of
// being asked. Lets a shell or a test run a command of its own through the same path; `entry` must
// outlive the call. Main thread.
void dispatch_command_entry(Application& app, const CommandEntry& entry, Invocation& call);

// True when the name is one of the commands; the call is then taken over and answered as
// dispatch_command_entry does. False for any other name; the call is then left untouched and
// unanswered. Main thread.
bool dispatch_command(Application& app, CommandLookup lookup, Invocation& call);

// The handler the shell installs: dispatches the call and answers an unknown name with
// command_not_found_text. Returns what dispatch_command returned. Main thread.
bool dispatch_command_once(Application& app, CommandLookup lookup, Invocation call);

}  // namespace wendle::app
