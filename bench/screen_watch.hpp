// A watcher that reads the screen of a benchmark's private display.
#pragma once

#include <memory>

#include "base/result.hpp"
#include "tests/ui/private_display.hpp"

namespace wendle::bench {

// Counts the pixels of one colour on a display's screen, read through shared memory so that
// watching costs the programs under test little. One thread.
class ScreenWatch {
 public:
  [[nodiscard]] static base::Result<ScreenWatch> open(const ui::testing::PrivateDisplay& display);
  ~ScreenWatch();
  ScreenWatch(ScreenWatch&& other) noexcept;
  ScreenWatch& operator=(ScreenWatch&&) = delete;

  // Pixels of exactly this colour (within a small tolerance for dithering) on the whole screen,
  // counted on every second row and column and scaled up.
  long count(unsigned red, unsigned green, unsigned blue);

 private:
  struct State;
  explicit ScreenWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace wendle::bench
