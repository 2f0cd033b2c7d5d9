// The window tests' main: each test process runs on a display of its own (see private_display.hpp)
// when Xvfb is there, and on the display it was given otherwise. The display is started before
// any test starts a thread, as its name goes into this process's environment for every child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>

#include "private_display.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::optional<wendle::ui::testing::PrivateDisplay> display;
  // Listing the tests (as the build does to register them) needs none.
  if (!GTEST_FLAG_GET(list_tests)) {
    auto started = wendle::ui::testing::PrivateDisplay::start();
    if (started) {
      display.emplace(std::move(*started));
      for (const auto& [name, value] : display->environment())
        ::setenv(name.c_str(), value.c_str(), 1);
    } else {
      std::cerr << "no private display (" << started.error().detail << "): the tests use "
                << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "none") << '\n';
    }
  }
  return RUN_ALL_TESTS();
}
