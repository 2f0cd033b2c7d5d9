#include "platform/child_process.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

bool ExitStatus::exited_normally() const { return WIFEXITED(raw); }
int ExitStatus::exit_code() const { return WEXITSTATUS(raw); }
bool ExitStatus::killed_by_signal() const { return WIFSIGNALED(raw); }
int ExitStatus::signal_number() const { return WTERMSIG(raw); }

namespace {

// Blocks until the child is reaped. After SIGKILL this is short unless the child is stuck in the
// kernel.
void reap_blocking(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
}

// A descriptor that becomes readable when the process ends, or an invalid one where the kernel has
// none to give (then the wait falls back to short sleeps).
UniqueFd open_process_fd(pid_t pid) {
#ifdef SYS_pidfd_open
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}

}  // namespace

void sleep_until_process_end(const UniqueFd& end, ChildProcess::Clock::time_point deadline) {
  using std::chrono::milliseconds;
  const auto left = std::chrono::ceil<milliseconds>(deadline - ChildProcess::Clock::now());
  if (left <= milliseconds(0)) return;
  if (!end.valid()) {
    std::this_thread::sleep_for(std::min<milliseconds>(left, milliseconds(10)));
    return;
  }
  pollfd entry{end.get(), POLLIN, 0};
  (void)::poll(&entry, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), 60'000)));
}

ChildProcess::~ChildProcess() { release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

base::Result<std::optional<ExitStatus>> ChildProcess::try_wait() {
  if (status_) return status_;
  if (!valid()) return base::fail(kNoChildProcess);
  int raw = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return base::fail(system_error_text(errno));
  if (got == 0) return std::optional<ExitStatus>{};
  status_ = ExitStatus{raw};
  return status_;
}

base::Result<std::optional<ExitStatus>> ChildProcess::wait_until(Clock::time_point deadline) {
  auto status = try_wait();
  if (!status || *status) return status;
  const UniqueFd process_fd = open_process_fd(pid_);
  while (true) {
    sleep_until_process_end(process_fd, deadline);
    status = try_wait();
    if (!status || *status || Clock::now() >= deadline) return status;
  }
}

UniqueFd ChildProcess::end_descriptor() const {
  if (!valid() || status_) return UniqueFd();
  return open_process_fd(pid_);
}

base::Result<> ChildProcess::kill() {
  if (!valid()) return base::fail(kNoChildProcess);
  if (status_) return {};
  if (::kill(pid_, SIGKILL) != 0) return base::fail(system_error_text(errno));
  return {};
}

base::Result<std::optional<ExitStatus>> ChildProcess::kill_and_wait_until(
    Clock::time_point deadline) {
  auto status = try_wait();
  if (!status || *status) return status;
  (void)kill();  // a child that ended meanwhile cannot be signalled; the wait still reaps it
  return wait_until(deadline);
}

void ChildProcess::release() {
  if (!valid()) return;
  pid_t pid = std::exchange(pid_, -1);
  if (std::exchange(status_, std::nullopt)) return;
  ::kill(pid, SIGKILL);
  int raw = 0;
  pid_t got;
  do {
    got = ::waitpid(pid, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != 0) return;  // reaped, or not ours to reap any more
  try {
    std::thread(reap_blocking, pid).detach();
  } catch (...) {
    reap_blocking(pid);  // no thread to be had: wait here rather than leave a zombie
  }
}

}  // namespace wendle::platform
