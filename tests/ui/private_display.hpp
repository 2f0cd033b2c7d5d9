// A display of the window tests' own: an Xvfb server started for one test process, which only
// that process and its children may connect to. Window tests that share one display take each
// other's keyboard focus and modifier state; one server each keeps a test's keys and dialogs its
// own however many run at once.
#pragma once

#include <string>

#include "base/result.hpp"
#include "platform/child_process.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::ui::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number, its screen as large as the shared test display's,
  // with a fresh authorization cookie in a file of this display's own. "display_not_started"
  // when Xvfb is not installed, fails or does not report its display within ten seconds.
  [[nodiscard]] static base::Result<PrivateDisplay> start();

  // The values of DISPLAY and XAUTHORITY that reach it.
  const std::string& name() const { return name_; }
  std::string authority() const { return (folder_->path() / "authority").string(); }

 private:
  PrivateDisplay() = default;

  std::unique_ptr<test::TempDir> folder_;  // the authorization file; outlives the server
  platform::ChildProcess server_;          // killed and reaped as it goes
  std::string name_;
};

}  // namespace wendle::ui::testing
