/*
 * Spawns the program with its standard streams on the null device, then blocks on the child
 * without a deadline. A failed spawn or a failed wait is passed on as it came; otherwise the
 * caller gets the exit status.
 */
#include "platform/run_to_end.hpp"

#include "platform/spawn_process.hpp"

namespace wendle::platform {

base::Result<ExitStatus> run_to_end(const std::filesystem::path& program,
                                    std::vector<std::string> arguments) {
  SpawnRequest request;
  request.program = program;
  request.arguments = std::move(arguments);
  request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::null;
  auto spawned = spawn_process(request);
  if (!spawned) return base::fail(std::move(spawned.error()));
  auto ended = spawned->child.wait_until(ChildProcess::Clock::time_point::max());
  if (!ended) return base::fail(std::move(ended.error()));
  return **ended;  // no deadline: the wait returns only once the child has ended
}

}  // namespace wendle::platform
