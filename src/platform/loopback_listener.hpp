// A TCP listener on 127.0.0.1 at a port the system picks, for a peer program on this machine, and
// what is known of a connection it accepts: both addresses, and which user owns the peer's
// socket. Every socket here is close-on-exec, so that no child program inherits one.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

struct LoopbackConnection {
  UniqueFd socket;
  sockaddr_storage peer{};   // the connecting side
  sockaddr_storage local{};  // this side of the connection
};

class LoopbackListener {
 public:
  // Listens on 127.0.0.1 at a free port. The error's code is the system's text for the failure.
  [[nodiscard]] static base::Result<LoopbackListener> bind_any_port();

  std::uint16_t port() const { return port_; }

  // Waits at most `timeout` for a connection and takes it; none when none came, or taking it
  // failed. Any thread, one at a time.
  std::optional<LoopbackConnection> accept_within(std::chrono::milliseconds timeout);

 private:
  LoopbackListener(UniqueFd socket, std::uint16_t port) : socket_(std::move(socket)), port_(port) {}

  UniqueFd socket_;
  std::uint16_t port_ = 0;
};

// IPv4 with first octet 127, or IPv6 exactly ::1; an IPv4-mapped IPv6 address is not loopback.
bool is_loopback_address(const sockaddr_storage& address);

// The user that owns the peer's end of an accepted IPv4 connection on this machine, as the
// system's table of TCP sockets shows it; none when the table does not show that socket (it has
// closed, or the connection is not IPv4).
std::optional<uid_t> tcp_peer_owner(const LoopbackConnection& connection);

}  // namespace wendle::platform
