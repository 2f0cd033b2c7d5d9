// Runs the body of a GLib or C callback so that no exception crosses back into C: an escaping
// exception is reported on standard error and the callback's fallback result is returned.
#pragma once

#include <cstdio>
#include <exception>
#include <utility>

namespace wendle::ui {

template <class Result, class Body>
Result guarded(const char* where, Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "wendle: %s failed: %s\n", where, error.what());
  } catch (...) {
    std::fprintf(stderr, "wendle: %s failed\n", where);
  }
  return fallback;
}

template <class Body>
void guarded(const char* where, Body&& body) noexcept {
  guarded<int>(where, 0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}

}  // namespace wendle::ui
