/*
 * Checks which host strings count as this machine: localhost, 127.x addresses and the bracketed
 * [::1] do, while look-alike names, a bare ::1 and an empty host do not.
 */
#include "services/maker_api/loopback_host.hpp"

#include <gtest/gtest.h>

namespace wendle::services::maker_api {
namespace {

TEST(LoopbackHost, IsOnlyThisMachine) {
  for (const char* host : {"localhost", "127.0.0.1", "127.8.9.10", "[::1]"}) {
    EXPECT_TRUE(is_loopback_host(host)) << host;
  }
  for (const char* host : {"128.0.0.1", "10.0.0.1", "localhost.example.com", "evil-localhost",
                           "[::2]", "::1", "example.com", ""}) {
    EXPECT_FALSE(is_loopback_host(host)) << host;
  }
}

}  // namespace
}  // namespace wendle::services::maker_api
