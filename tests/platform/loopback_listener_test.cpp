// The loopback listener of the grant broker: what it takes, what it tells of a connection, and
// that none of its sockets goes to a child program.
#include "platform/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/socket_io.hpp"

namespace wendle::platform {
namespace {

using namespace std::chrono_literals;

// The port stays zero from the value-initialised storage, so a caller that wants to connect sets
// sin_port itself, as the accept test does.
sockaddr_storage v4(const char* text) {
  sockaddr_storage address{};
  auto& in = reinterpret_cast<sockaddr_in&>(address);
  in.sin_family = AF_INET;
  ::inet_pton(AF_INET, text, &in.sin_addr);
  return address;
}

sockaddr_storage v6(const char* text) {
  sockaddr_storage address{};
  auto& in = reinterpret_cast<sockaddr_in6&>(address);
  in.sin6_family = AF_INET6;
  ::inet_pton(AF_INET6, text, &in.sin6_addr);
  return address;
}

bool closes_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// Every socket this process holds.
std::vector<int> open_sockets() {
  std::vector<int> sockets;
  // Listing the folder opens a descriptor that shows up in the list too. Its link names a folder,
  // not "socket:", so the prefix check leaves it out.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // With an error code, an entry whose link cannot be read is skipped instead of throwing.
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with("socket:"))
      sockets.push_back(std::stoi(entry.path().filename().string()));
  }
  return sockets;
}

TEST(LoopbackListener, OnlyOneTwoSevenAndColonColonOneAreLoopback) {
  EXPECT_TRUE(is_loopback_address(v4("127.0.0.1")));
  EXPECT_TRUE(is_loopback_address(v4("127.255.3.4")));
  EXPECT_FALSE(is_loopback_address(v4("128.0.0.1")));
  EXPECT_FALSE(is_loopback_address(v4("10.0.0.1")));
  EXPECT_TRUE(is_loopback_address(v6("::1")));
  EXPECT_FALSE(is_loopback_address(v6("::ffff:127.0.0.1")));
  EXPECT_FALSE(is_loopback_address(v6("::2")));
  // A zeroed address has the family AF_UNSPEC, which is neither IPv4 nor IPv6.
  EXPECT_FALSE(is_loopback_address(sockaddr_storage{}));
}

TEST(LoopbackListener, AcceptsOnLoopbackAndKnowsWhoseTheConnectingSocketIs) {
  // Taken before the listener exists, so that sockets the test program already held are left out
  // of the close-on-exec check below.
  const auto before = open_sockets();
  auto listener = LoopbackListener::bind_any_port();
  ASSERT_TRUE(listener) << listener.error().code;
  EXPECT_GT(listener->port(), 0);
  EXPECT_FALSE(listener->accept_within(10ms)) << "nobody connected";

  UniqueFd client(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_storage target = v4("127.0.0.1");
  reinterpret_cast<sockaddr_in&>(target).sin_port = htons(listener->port());
  // The kernel completes the connection from the listening queue, so connect returns before anyone
  // accepts and one thread can play both sides.
  ASSERT_EQ(
      ::connect(client.get(), reinterpret_cast<const sockaddr*>(&target), sizeof(sockaddr_in)), 0);
  auto connection = listener->accept_within(1s);
  ASSERT_TRUE(connection);
  EXPECT_TRUE(is_loopback_address(connection->peer));
  EXPECT_EQ(tcp_peer_owner(*connection), ::geteuid());

  // Both the listening and the accepted socket close on exec; the test's own client does not.
  for (int fd : open_sockets()) {
    // The client was made without SOCK_CLOEXEC and would fail the check.
    if (std::ranges::find(before, fd) != before.end() || fd == client.get()) continue;
    EXPECT_TRUE(closes_on_exec(fd)) << fd;
  }

  const std::string hello = "hello";
  ASSERT_EQ(write_fully(client.get(), hello, std::chrono::steady_clock::now() + 1s),
            SocketIo::done);
  char got[5];
  EXPECT_EQ(read_exactly(connection->socket.get(), got, std::chrono::steady_clock::now() + 1s),
            SocketIo::done);
  EXPECT_EQ(std::string(got, 5), hello);
  // All five bytes are consumed and the client is still open, so the read can only run out its 50
  // ms.
  EXPECT_EQ(read_exactly(connection->socket.get(), got, std::chrono::steady_clock::now() + 50ms),
            SocketIo::timed_out);
  // The stop check answers true at once, and it must win over a deadline that is still 5 s away.
  EXPECT_EQ(read_exactly(connection->socket.get(), got, std::chrono::steady_clock::now() + 5s,
                         [] { return true; }),
            SocketIo::stopped);
  client.reset();
  // The stream ends before the first of the five bytes, which is told apart from a timeout.
  EXPECT_EQ(read_exactly(connection->socket.get(), got, std::chrono::steady_clock::now() + 1s),
            SocketIo::closed);
  // Once the peer's socket is gone, nobody owns it any more.
  EXPECT_EQ(tcp_peer_owner(*connection), std::nullopt);
}

}  // namespace
}  // namespace wendle::platform
