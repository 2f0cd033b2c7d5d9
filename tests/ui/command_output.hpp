// What a command-line tool prints, for the window tests that check a saved file with one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace wendle::ui::testing {

// What `command` (run by the shell) prints; empty when it cannot run.
inline std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// `file` as one word of a shell command.
inline std::string quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

}  // namespace wendle::ui::testing
