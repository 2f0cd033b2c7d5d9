#include "loopback_ports.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "platform/spawn_process.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::ui::testing {
namespace {

// A socket of this process on 127.0.0.1:`port`, listening when asked.
platform::UniqueFd bound_to(int port, bool listening) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  if (listening) EXPECT_EQ(::listen(socket.get(), 1), 0);
  return socket;
}

TEST(LoopbackPorts, AChosenPortLiesBelowTheEphemeralRangeAndItsListenerIsNamed) {
  auto port = unused_loopback_port();
  ASSERT_TRUE(port) << port.error().code;
  int ephemeral_low = 0;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_low;
  if (ephemeral_low > 11000) EXPECT_LT(*port, ephemeral_low);

  // A child of this process stands for the program asked about; this process for another one.
  platform::SpawnRequest sleeper;
  sleeper.program = "/bin/sleep";
  sleeper.arguments = {"60"};
  auto child = platform::spawn_process(sleeper);
  ASSERT_TRUE(child) << child.error().code;
  EXPECT_EQ(listener_on(*port, child->child.pid()), PortHolder::none);
  {
    // Bound without listening: nobody listens yet.
    const auto bound = bound_to(*port, false);
    EXPECT_EQ(listener_on(*port, child->child.pid()), PortHolder::none);
  }
  const auto listening = bound_to(*port, true);
  EXPECT_EQ(listener_on(*port, ::getpid()), PortHolder::process);
  EXPECT_EQ(listener_on(*port, child->child.pid()), PortHolder::other);
}

}  // namespace
}  // namespace wendle::ui::testing
