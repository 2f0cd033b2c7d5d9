// Half of the message types through the oracle (split so that the checks compile in parallel).
#include "message_oracle.hpp"

namespace {

TEST(MessageOracle, AgreesWithLibprotobufForEveryTypeOfShard0) {
  const int checked = wendle::protocol::oracle::check_shard<0, 2>();
  EXPECT_GT(checked, 300);
}

}  // namespace
