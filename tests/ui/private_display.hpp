// A display of one program's own: an Xvfb server that only the holder and the children it gives
// the display to may connect to. The window tests start one per test process, as tests that share
// a display take each other's keyboard focus and modifier state; the opening benchmark one per
// launch, so that no launch finds another's windows, fonts or caches warm.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "platform/child_process.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::ui::testing {

inline constexpr int kDisplayWidth = 1600;
inline constexpr int kDisplayHeight = 1000;

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number (a screen of `width` x `height`, 24 bits) with a fresh
  // authorization cookie, and waits until it takes connections. "display_not_started" when Xvfb
  // is not installed, fails, or names no display within 15 s.
  [[nodiscard]] static base::Result<PrivateDisplay> start(int width = kDisplayWidth,
                                                          int height = kDisplayHeight);

  // DISPLAY and XAUTHORITY for the programs shown on it.
  const std::string& name() const { return name_; }
  std::string authority() const { return (folder_->path() / "authority").string(); }
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"DISPLAY", name_}, {"XAUTHORITY", authority()}};
  }
  // The MIT-MAGIC-COOKIE-1 data, for a connection this process makes itself.
  const std::string& cookie() const { return cookie_; }

 private:
  PrivateDisplay() = default;

  std::unique_ptr<test::TempDir> folder_;  // the authority file; outlives the server
  platform::ChildProcess server_;          // killed and reaped as it goes
  std::string name_;
  std::string cookie_;
};

}  // namespace wendle::ui::testing
