// The single-instance hand-over as the running instance receives it: each input is what one later
// launch sends over the socket, read by the instance's own reader (the "WNDL" header, the length,
// the body and its decoding) from a non-blocking socket, as the guard reads it.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/single_instance.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  // The launch's side writes what the socket takes (every input of a few KiB whole) and ends, so
  // the reader meets the end of the connection after it, as after a launch that stopped sending.
  if (size > 0) (void)::send(ends[1], data, size, MSG_NOSIGNAL);
  ::shutdown(ends[1], SHUT_WR);
  (void)wendle::platform::read_hand_over(
      ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(1));
  ::close(ends[0]);
  ::close(ends[1]);
  return 0;
}
