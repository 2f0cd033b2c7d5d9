// The "grpc-timeout" value of a deadline: at most eight digits, never less time than the call has.
#include "editor/calls/grpc_timeout.hpp"

#include <gtest/gtest.h>

namespace wendle::editor::calls {
namespace {

using namespace std::chrono_literals;

TEST(GrpcTimeoutValue, TakesTheFinestUnitThatFitsAndRoundsUp) {
  const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases{
      {0ns, "1n"},
      {-5s, "1n"},
      {1ns, "1n"},
      {99'999'999ns, "99999999n"},
      {100'000'000ns, "100000u"},
      {100'000'001ns, "100001u"},
      {3s, "3000000u"},
      {120s, "120000m"},
      {std::chrono::hours(30'000), "1800000M"},
      {std::chrono::nanoseconds::max(), "2562048H"},
  };
  for (const auto& [timeout, value] : cases)
    EXPECT_EQ(grpc_timeout_value(timeout), value) << timeout.count();
}

}  // namespace
}  // namespace wendle::editor::calls
