// The application context (configuration, capability tables, embedded assets) is built on a
// thread of its own with a large stack while the main thread waits.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace wendle::app {

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;
// Linux keeps at most 15 bytes of a thread name, so the thread shows "generated wendl" of it.
inline constexpr std::string_view kContextThreadName = "generated wendle context creation";

// Runs `body` on the context thread and joins it. A thread that cannot be created stops the
// program with "unable to create thread with 8MiB stack: {cause}"; an exception that escapes
// `body` writes the context panic text to standard error and exits with status 101.
void run_on_context_thread(std::move_only_function<void()> body);

// The same, handing back what `build` returns.
template <class T>
T build_on_context_thread(std::move_only_function<T()> build) {
  std::optional<T> built;
  run_on_context_thread([&] { built.emplace(build()); });
  return std::move(*built);
}

}  // namespace wendle::app
