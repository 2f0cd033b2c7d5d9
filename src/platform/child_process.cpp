#include "platform/child_process.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include "platform/fd_io.hpp"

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

}  // namespace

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

std::expected<std::optional<ExitStatus>, std::string> ChildProcess::try_wait() {
  if (status_) return status_;
  if (!valid()) return std::unexpected(std::string("no child process"));
  int raw = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(system_error_text(errno));
  if (got == 0) return std::optional<ExitStatus>{};
  status_ = ExitStatus{raw};
  return status_;
}

std::expected<void, std::string> ChildProcess::kill() {
  if (!valid()) return std::unexpected(std::string("no child process"));
  if (status_) return {};
  if (::kill(pid_, SIGKILL) != 0) return std::unexpected(system_error_text(errno));
  return {};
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
