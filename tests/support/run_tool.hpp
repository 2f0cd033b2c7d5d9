// Running a command-line tool from a test, as a shell would run it, to read what it wrote.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/spawn_process.hpp"

namespace wendle::test {

// Runs `program` with `arguments`, and `environment` added to this process's own, its standard
// output and error into `output`; whether it ended with status 0. The wait is bounded only so
// that a tool that hangs ends the test: ten minutes, far past what any tool here takes on a busy
// machine (a python-docx report of ten Chinese pages took over a minute beside fifteen busy
// loops).
inline bool run_tool(const std::filesystem::path& program, std::vector<std::string> arguments,
                     const std::filesystem::path& output,
                     std::vector<std::pair<std::string, std::string>> environment = {}) {
  platform::SpawnRequest request;
  request.program = program;
  request.arguments = std::move(arguments);
  request.extra_environment = std::move(environment);
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::file;
  request.stderr_mode = platform::StdioMode::file;
  request.output_file = output;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return false;
  auto ended =
      spawned->child.wait_until(std::chrono::steady_clock::now() + std::chrono::minutes(10));
  return ended && *ended && (*ended)->exited_normally() && (*ended)->exit_code() == 0;
}

}  // namespace wendle::test
