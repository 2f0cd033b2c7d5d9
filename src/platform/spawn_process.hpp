// Starting a child process that ends with this program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "platform/child_process.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

enum class StdioMode {
  pipe,     // a pipe to this program
  null,     // the null device
  inherit,  // this program's own stream
  file,     // SpawnRequest::output_file (standard output and error only)
};

struct SpawnRequest {
  std::filesystem::path program;       // run as given, never looked up in PATH
  std::vector<std::string> arguments;  // after the program name
  // Added to this program's environment, replacing variables of the same name (the last of
  // several entries for one name wins).
  std::vector<std::pair<std::string, std::string>> extra_environment;
  std::optional<std::filesystem::path> working_directory;
  StdioMode stdin_mode = StdioMode::pipe;
  StdioMode stdout_mode = StdioMode::pipe;
  StdioMode stderr_mode = StdioMode::pipe;
  // For the output streams in StdioMode::file: created (owner-only) or emptied. Both streams may
  // go to it; they then share it and their writes land in the order made.
  std::filesystem::path output_file;
  // The output file is written after what it holds instead of being emptied, for children that
  // write one log one after another.
  bool append_output = false;
  // Lower scheduling priority: the child's nice value is this program's plus 10.
  bool below_normal_priority = false;
};

// The child and this program's ends of the pipes that were asked for (each empty otherwise).
struct SpawnedProcess {
  ChildProcess child;
  UniqueFd stdin_pipe;   // write end
  UniqueFd stdout_pipe;  // read end
  UniqueFd stderr_pipe;  // read end
};

// Sets SIGPIPE to be ignored in this program. spawn_process calls it; it is idempotent.
void ignore_sigpipe();

// Starts the child. Every descriptor this program makes is close-on-exec, so no other child
// inherits a pipe end (a child holding a copy of another's standard input would keep it from
// ever seeing its end). The child starts with an empty signal mask, the default action for
// SIGPIPE and every signal this program handles, and already at its priority; this program
// ignores SIGPIPE from the first spawn on, so writing to a child that went away fails with an
// error instead of ending the program.
//
// The child is killed (SIGKILL) when this program ends, however it ends, so that no child can
// outlive a crashed or killed program.
//
// The error's code is the system's text of the failure (also a failed exec: the program missing
// or not executable); it never includes the environment or anything written to the child. Any
// thread; the call returns once the child has started its program.
[[nodiscard]] base::Result<SpawnedProcess> spawn_process(const SpawnRequest& request);

}  // namespace wendle::platform
