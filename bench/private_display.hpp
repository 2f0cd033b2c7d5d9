// A display of the benchmark's own: an Xvfb server started fresh for each launch, so that no
// launch finds another's windows, fonts or caches warm, and a watcher that reads its screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::bench {

inline constexpr int kScreenWidth = 1600;
inline constexpr int kScreenHeight = 1000;

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number and waits until it takes connections.
  [[nodiscard]] static base::Result<PrivateDisplay> start();
  ~PrivateDisplay();
  PrivateDisplay(PrivateDisplay&&) noexcept = default;
  PrivateDisplay& operator=(PrivateDisplay&&) noexcept = default;

  // The value of DISPLAY for programs shown on it (":N").
  const std::string& name() const { return name_; }

 private:
  PrivateDisplay(platform::ChildProcess server, std::string name)
      : server_(std::make_unique<platform::ChildProcess>(std::move(server))),
        name_(std::move(name)) {}

  std::unique_ptr<platform::ChildProcess> server_;
  std::string name_;
};

// Counts the pixels of one colour on a display's screen, read through shared memory so that
// watching costs the programs under test little. One thread.
class ScreenWatch {
 public:
  [[nodiscard]] static base::Result<ScreenWatch> open(const std::string& display);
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
