/*
 * Walks the colon-separated search path from left to right and returns the first match.
 */
#include "platform/find_program_on_path.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/environment_variable.hpp"

namespace wendle::platform {
namespace {

constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

bool is_executable_file(const std::filesystem::path& candidate) {
  std::error_code error;
  // access alone would accept a folder, whose execute bit means search; the error_code overload
  // turns a failed lookup into false instead of an exception.
  return std::filesystem::is_regular_file(candidate, error) &&
         ::access(candidate.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> find_program_on_path(std::string_view name) {
  const std::string search = environment_variable("PATH").value_or(std::string(kDefaultSearchPath));
  std::string_view rest = search;
  while (true) {
    const std::size_t colon = rest.find(':');
    // Without another colon, substr(0, npos) takes all the rest, so the last entry is still
    // checked.
    const std::filesystem::path folder(std::string(rest.substr(0, colon)));
    if (folder.is_absolute() && is_executable_file(folder / name)) return folder / name;
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace wendle::platform
