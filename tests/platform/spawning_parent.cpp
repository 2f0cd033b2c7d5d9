// A stand-in for the shell in the parent-death test: starts `sleep 60` through spawn_process from a
// thread that ends at once (as a retiring pool worker would), writes the child's process id and a
// line end to standard output, and waits to be killed.
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/fd_io.hpp"
#include "platform/spawn_process.hpp"

int main() {
  using namespace wendle::platform;
  std::optional<SpawnedProcess> spawned;
  std::thread([&] {
    SpawnRequest request;
    request.program = "/bin/sleep";
    request.arguments = {"60"};
    request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::null;
    if (auto started = spawn_process(request)) spawned = std::move(*started);
  }).join();
  if (!spawned) return 1;
  if (!write_all(STDOUT_FILENO, std::to_string(spawned->child.pid()) + "\n")) return 1;
  while (true) ::pause();
}
