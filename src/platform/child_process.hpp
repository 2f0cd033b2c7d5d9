// A started child process that this program must reap.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

// How a child ended: the raw wait status, read through its two forms.
struct ExitStatus {
  int raw = 0;

  bool exited_normally() const;
  int exit_code() const;  // when exited_normally()
  bool killed_by_signal() const;
  int signal_number() const;  // when killed_by_signal()
};

// The handle of one child. It owns the process id until the child is reaped: the id is never
// signalled after that, so it cannot hit a process that got the id later. Ending the handle of a
// child that has not been reaped kills it (SIGKILL) and reaps it, on a background thread if it
// does not vanish at once, so no child outlives its handle as a zombie.
//
// One thread at a time may use a handle.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool valid() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  using Clock = std::chrono::steady_clock;

  // Whether the child has ended, without waiting; its status once it has (kept for later calls).
  // The error's code is the system's text.
  [[nodiscard]] base::Result<std::optional<ExitStatus>> try_wait();

  // Waits until the child has ended or `deadline` has passed; its status when it ended. The wait
  // sleeps on the process itself, so it ends as soon as the child does.
  [[nodiscard]] base::Result<std::optional<ExitStatus>> wait_until(Clock::time_point deadline);

  // A descriptor that becomes readable when the child ends, for a thread that waits for its end
  // while another holds the handle (sleep_until_process_end); invalid once the child is reaped,
  // or where the kernel has none to give.
  [[nodiscard]] UniqueFd end_descriptor() const;

  // Sends SIGKILL unless the child has been reaped. The error's code is the system's text.
  [[nodiscard]] base::Result<> kill();

  // Kills the child unless it has ended already, then waits for it until `deadline`; its status
  // when it is gone, nothing when it is still there at the deadline.
  [[nodiscard]] base::Result<std::optional<ExitStatus>> kill_and_wait_until(
      Clock::time_point deadline);

 private:
  void release();

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

// Sleeps until the process of `end` (ChildProcess::end_descriptor) has ended or `deadline` has
// passed; with an invalid descriptor, a short sleep of at most 10 ms. Reaps nothing.
void sleep_until_process_end(const UniqueFd& end, ChildProcess::Clock::time_point deadline);

}  // namespace wendle::platform
