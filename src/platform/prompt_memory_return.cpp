#include "platform/prompt_memory_return.hpp"

#include <malloc.h>
#include <stdlib.h>

#include <array>
#include <utility>

#include "platform/environment_variable.hpp"

namespace wendle::platform {
namespace {

// glibc's own starting value of both sizes.
constexpr int kFixedBytes = 128 * 1024;

constexpr std::array<std::pair<std::string_view, int>, 2> kTunables{{
    {"glibc.malloc.mmap_threshold", M_MMAP_THRESHOLD},
    {"glibc.malloc.trim_threshold", M_TRIM_THRESHOLD},
}};

// Whether the colon-separated `tunables` set `name`.
bool sets(std::string_view tunables, std::string_view name) {
  while (!tunables.empty()) {
    const auto colon = tunables.find(':');
    const std::string_view entry = tunables.substr(0, colon);
    if (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=')
      return true;
    if (colon == std::string_view::npos) break;
    tunables.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

std::string with_prompt_memory_return(std::string_view current) {
  std::string tunables(current);
  for (const auto& [name, option] : kTunables) {
    if (sets(current, name)) continue;
    if (!tunables.empty()) tunables += ':';
    tunables += name;
    tunables += '=';
    tunables += std::to_string(kFixedBytes);
  }
  return tunables;
}

void return_freed_memory_promptly() {
  const std::string current = environment_variable("GLIBC_TUNABLES").value_or("");
  // This process read its tunables when it started; only those the user left unset change here.
  for (const auto& [name, option] : kTunables)
    if (!sets(current, name)) (void)::mallopt(option, kFixedBytes);
  (void)::setenv("GLIBC_TUNABLES", with_prompt_memory_return(current).c_str(), 1);
}

}  // namespace wendle::platform
