#include "program_group.hpp"

#include <signal.h>

#include <chrono>

namespace wendle::bench {

base::Result<ProgramGroup> ProgramGroup::start(const std::filesystem::path& program,
                                               std::vector<std::string> arguments,
                                               const Environment& environment,
                                               const std::filesystem::path& output) {
  // setsid(1) runs the program in place as the leader of a new group (the spawned process leads
  // none yet), so the group's id is the program's own.
  platform::SpawnRequest request;
  request.program = "/usr/bin/setsid";
  request.arguments = {program.string()};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  request.extra_environment = environment;
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::file;
  request.stderr_mode = platform::StdioMode::file;
  request.output_file = output;
  auto spawned = platform::spawn_process(request);
  if (!spawned)
    return base::fail("program_not_started", program.string() + ": " + spawned.error().code);
  return ProgramGroup(std::move(spawned->child));
}

ProgramGroup::~ProgramGroup() {
  if (!leader_ || !leader_->valid()) return;
  const pid_t group = leader_->pid();
  ::kill(-group, SIGTERM);
  (void)leader_->wait_until(platform::ChildProcess::Clock::now() + std::chrono::seconds(3));
  ::kill(-group, SIGKILL);  // helpers that outlived the leader; the leader is reaped by its handle
}

bool ProgramGroup::running() {
  auto ended = leader_->try_wait();
  return ended && !ended->has_value();
}

}  // namespace wendle::bench
