/*
 * Both transfers alternate between a poll in wait_ready and one non-blocking recv or send until
 * the byte count is met. Readiness is only a hint, so EAGAIN after a successful poll leads back to
 * the wait. The deadline is one absolute time for the whole transfer, so partial progress does not
 * extend it.
 */
#include "platform/socket_io.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace wendle::platform {
namespace {

// Caps a single poll so that `stop` is asked again in between: with 2500 ms left, an idle wait
// polls for 1000, 1000 and about 500 ms.
constexpr std::chrono::milliseconds kLongestWait{1000};

enum class Ready { yes, timed_out, stopped, failed };

// Waits until `fd` is ready for `events`, the deadline passes or `stop` says so.
Ready wait_ready(int fd, short events, SocketDeadline deadline, const std::function<bool()>& stop) {
  while (true) {
    if (stop && stop()) return Ready::stopped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast truncates, so a remainder of 0.4 ms already counts as timed out.
    if (left.count() <= 0) return Ready::timed_out;
    pollfd waiting{.fd = fd, .events = events, .revents = 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::min(left, kLongestWait).count()));
    // Also reached on POLLERR or POLLHUP; the recv or send that follows tells what happened.
    if (ready > 0) return Ready::yes;
    if (ready < 0 && errno != EINTR) return Ready::failed;
  }
}

SocketIo outcome_of(Ready ready) {
  switch (ready) {
    case Ready::timed_out:
      return SocketIo::timed_out;
    case Ready::stopped:
      return SocketIo::stopped;
    default:
      return SocketIo::failed;
  }
}

}  // namespace

SocketIo read_exactly(int fd, std::span<char> out, SocketDeadline deadline,
                      const std::function<bool()>& stop) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    if (Ready ready = wait_ready(fd, POLLIN, deadline, stop); ready != Ready::yes)
      return outcome_of(ready);
    const ssize_t got = ::recv(fd, out.data() + filled, out.size() - filled, MSG_DONTWAIT);
    // The requested length is never zero here, so 0 means end of stream; bytes already received
    // stay in `out`.
    if (got == 0) return SocketIo::closed;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return SocketIo::failed;
    }
    filled += static_cast<std::size_t>(got);
  }
  return SocketIo::done;
}

SocketIo write_fully(int fd, std::string_view bytes, SocketDeadline deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (Ready ready = wait_ready(fd, POLLOUT, deadline, {}); ready != Ready::yes)
      return outcome_of(ready);
    // Without MSG_DONTWAIT, a large send on a blocking socket could wait past the deadline for
    // buffer space.
    const ssize_t put =
        ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put == 0) return SocketIo::failed;
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return SocketIo::failed;
    }
    sent += static_cast<std::size_t>(put);
  }
  return SocketIo::done;
}

}  // namespace wendle::platform
