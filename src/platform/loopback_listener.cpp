#include "platform/loopback_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fd_io.hpp"
#include "platform/tcp_socket_table.hpp"

namespace wendle::platform {
namespace {

constexpr int kBacklog = 16;

base::Result<sockaddr_storage> name_of(int fd, bool peer) {
  // sockaddr_storage has room for an address of either family; callers check ss_family or know it
  // before casting.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  const int done = peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length);
  if (done != 0) return base::fail(system_error_text(errno));
  return address;
}

// An IPv4 address and port as the table of TCP sockets writes them: the address's four bytes as
// the one 32-bit number they are in memory, then the port, both in upper-case hexadecimal.
std::string table_address(const sockaddr_in& address) {
  // Eight digits, a colon, four digits and the terminator take 14 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(address.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(address.sin_port)));
  return text;
}

}  // namespace

base::Result<LoopbackListener> LoopbackListener::bind_any_port() {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return base::fail(system_error_text(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which name_of reads back once the socket is bound.
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), kBacklog) != 0)
    return base::fail(system_error_text(errno));
  auto bound = name_of(socket.get(), false);
  if (!bound) return base::fail(std::move(bound.error()));
  const auto port = ntohs(reinterpret_cast<const sockaddr_in&>(*bound).sin_port);
  return LoopbackListener(std::move(socket), port);
}

std::optional<LoopbackConnection> LoopbackListener::accept_within(
    std::chrono::milliseconds timeout) {
  pollfd waiting{.fd = socket_.get(), .events = POLLIN, .revents = 0};
  // A failed poll, one interrupted by a signal included, looks the same as a timeout, so an empty
  // result does not prove that the whole time has passed.
  if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  LoopbackConnection connection;
  socklen_t length = sizeof connection.peer;
  connection.socket = UniqueFd(::accept4(
      socket_.get(), reinterpret_cast<sockaddr*>(&connection.peer), &length, SOCK_CLOEXEC));
  if (!connection.socket) return std::nullopt;
  auto local = name_of(connection.socket.get(), false);
  if (!local) return std::nullopt;
  connection.local = *local;
  return connection;
}

bool is_loopback_address(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
  }
  return false;
}

std::optional<uid_t> tcp_peer_owner(const LoopbackConnection& connection) {
  if (connection.peer.ss_family != AF_INET || connection.local.ss_family != AF_INET)
    return std::nullopt;
  // The peer's socket is the one whose own address is our peer and whose remote is our end.
  const std::string own = table_address(reinterpret_cast<const sockaddr_in&>(connection.peer));
  const std::string remote = table_address(reinterpret_cast<const sockaddr_in&>(connection.local));
  for (const TcpSocketRow& row : tcp_socket_rows("/proc/net/tcp")) {
    if (row.local != own || row.remote != remote) continue;
    // A socket that its process has closed lingers with neither owner nor inode.
    if (row.inode == 0) return std::nullopt;
    return row.owner;
  }
  return std::nullopt;
}

}  // namespace wendle::platform
