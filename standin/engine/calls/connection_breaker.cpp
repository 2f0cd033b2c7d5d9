/*
 * Finds the sockets connected to a given peer and shuts them down. The peer text is parsed once
 * into a binary address, then each descriptor listed under /proc/self/fd is compared with it by
 * getpeername. This relies on the Linux proc file system.
 */
#include "standin/engine/calls/connection_breaker.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace wendle::standin {
namespace {

// Only the address member that family selects is filled. Addresses are in network byte order, the
// port in host order.
struct PeerAddress {
  int family = AF_INET;
  in6_addr address6{};
  in_addr address4{};
  std::uint16_t port = 0;
};

std::optional<PeerAddress> parse_peer(std::string_view peer) {
  PeerAddress out;
  std::string_view host;
  std::string_view port;
  if (peer.starts_with("ipv4:")) {
    peer.remove_prefix(5);
    std::size_t colon = peer.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = peer.substr(0, colon);
    port = peer.substr(colon + 1);
  } else if (peer.starts_with("ipv6:[")) {
    // For "ipv6:[::1]:40000" this leaves "::1]:40000", which splits at "]:" into "::1" and
    // "40000". The bracket is needed because the address has colons of its own.
    peer.remove_prefix(6);
    std::size_t close = peer.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = peer.substr(0, close);
    port = peer.substr(close + 2);
    out.family = AF_INET6;
  } else {
    return std::nullopt;
  }
  // An empty port, trailing characters or a number above 65535 all make the parse fail.
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), out.port);
  if (error != std::errc() || end != port.data() + port.size()) return std::nullopt;
  // inet_pton needs a terminated string, which a view into the peer text does not give.
  std::string host_text(host);
  void* target = out.family == AF_INET ? static_cast<void*>(&out.address4) : &out.address6;
  if (::inet_pton(out.family, host_text.c_str(), target) != 1) return std::nullopt;
  return out;
}

bool same_peer(int fd, const PeerAddress& peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  // Fails for descriptors that are not sockets and for sockets with no peer, such as listening
  // ones, which drops them from the search.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  if (address.ss_family == AF_INET && peer.family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    return ntohs(in.sin_port) == peer.port &&
           std::memcmp(&in.sin_addr, &peer.address4, sizeof(in_addr)) == 0;
  }
  if (address.ss_family != AF_INET6) return false;
  const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
  if (ntohs(in6.sin6_port) != peer.port) return false;
  if (peer.family == AF_INET6) {
    return std::memcmp(&in6.sin6_addr, &peer.address6, sizeof(in6_addr)) == 0;
  }
  // gRPC listens on dual-stack sockets: an IPv4 peer sits there as an IPv4-mapped address, while
  // gRPC names it as IPv4.
  return IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr) &&
         std::memcmp(&in6.sin6_addr.s6_addr[12], &peer.address4, sizeof(in_addr)) == 0;
}

}  // namespace

bool break_connection(const std::string& peer) {
  auto address = parse_peer(peer);
  if (!address) return false;
  bool broken = false;
  std::error_code error;
  // If the directory cannot be opened, the error overload yields an end iterator: the loop is
  // skipped and the result is false.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = 0;
    std::string name = entry.path().filename().string();
    auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), fd);
    if (failed != std::errc() || end != name.data() + name.size()) continue;
    // shutdown stands before the || so that it runs for each match, even after an earlier success.
    // It leaves the descriptor open, so its owner still has to close it.
    if (same_peer(fd, *address)) broken = ::shutdown(fd, SHUT_RDWR) == 0 || broken;
  }
  return broken;
}

}  // namespace wendle::standin
