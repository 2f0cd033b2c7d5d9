// Whether what a benchmark of the real window needs is installed: each of `programs` and
// WebKitWebDriver; says on standard error which is not, under the benchmark's `name`.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <initializer_list>

#include "tests/ui/webdriver_client.hpp"

namespace wendle::bench {

inline bool window_tools_installed(const char* name, std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    if (::access(program, X_OK) != 0) {
      std::fprintf(stderr, "%s: %s is not installed\n", name, program);
      return false;
    }
  }
  if (!ui::testing::find_webkit_webdriver()) {
    std::fprintf(stderr, "%s: WebKitWebDriver is not installed\n", name);
    return false;
  }
  return true;
}

}  // namespace wendle::bench
