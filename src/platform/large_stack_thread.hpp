// Running work on a thread of its own with a chosen stack size and name, while the caller waits.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/result.hpp"

namespace wendle::platform {

enum class ThreadEnd {
  returned,  // the work returned
  threw,     // an exception escaped the work; it is caught on the thread and not passed on
};

struct ThreadSpec {
  std::size_t stack_bytes = 0;
  // Linux keeps at most 15 bytes of a thread's name; a longer one is cut to that.
  std::string_view name;
};

// Runs `work` on a new thread made to `spec` and joins it. The error's code is the system's text
// when the thread cannot be made.
[[nodiscard]] base::Result<ThreadEnd> run_on_large_stack_thread(
    const ThreadSpec& spec, std::move_only_function<void()> work);

}  // namespace wendle::platform
