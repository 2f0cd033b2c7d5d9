#include "app/shell/link_openers.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/environment_variable.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::app {
namespace {

// Where programs are looked for when PATH is not set.
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr std::chrono::milliseconds kExitPoll{20};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The first executable regular file of that name in an absolute PATH entry. Relative entries
// (and the empty entry, which means the working directory) are skipped, so no file in whatever
// folder the program runs in can stand in for the opener.
std::optional<std::filesystem::path> find_program(std::string_view name) {
  std::string search = platform::environment_variable("PATH").value_or(std::string(kDefaultSearchPath));
  std::string_view rest = search;
  while (true) {
    std::size_t colon = rest.find(':');
    std::filesystem::path folder(std::string(rest.substr(0, colon)));
    if (folder.is_absolute()) {
      std::filesystem::path candidate = folder / name;
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// True when the opener ran and ended with status 0.
bool run_opener(std::string_view link) {
  if (!is_web_link(link)) return false;
  auto opener = find_program(kLinkOpenerProgram);
  if (!opener) return false;
  platform::SpawnRequest request;
  request.program = *opener;
  request.arguments = {std::string(link)};
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::null;
  request.stderr_mode = platform::StdioMode::null;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return false;
  while (true) {
    auto exited = spawned->child.try_wait();
    if (!exited) return false;
    if (*exited) return (*exited)->exited_normally() && (*exited)->exit_code() == 0;
    std::this_thread::sleep_for(kExitPoll);
  }
}

std::expected<void, std::string> open_or_fail(std::string_view link, std::string_view failure_code) {
  if (!run_opener(link)) return std::unexpected(std::string(failure_code));
  return {};
}

}  // namespace

bool is_web_link(std::string_view link) {
  // A NUL would cut the argument short; no other control character belongs in a link either.
  for (char c : link) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (starts_with_ignoring_case(link, scheme) && link.size() > scheme.size()) return true;
  }
  return false;
}

std::expected<void, std::string> open_with_explorer(std::string_view link) {
  return open_or_fail(link, "agent_link_failed");
}

std::expected<void, std::string> open_update_download_url(std::string_view url) {
  return open_or_fail(url, "UPDATE_OPEN_FAILED");
}

}  // namespace wendle::app
