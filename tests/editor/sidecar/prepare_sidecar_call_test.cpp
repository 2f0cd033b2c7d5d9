// Call preparation: the instance check, the two identity entries and the deadline.
#include "editor/sidecar/prepare_sidecar_call.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;

// Builds clients by hand, with no connection behind them, and checks what preparation puts into a
// call or why it refuses one. A client is current while its own number equals the counter it
// shares with others; the tests start with both at 4 and one of them then moves the counter. The
// check of metadata values needs no client at all.
SidecarClient client_numbered(std::uint64_t number, std::uint64_t counter) {
  SidecarClient client;
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(counter);
  client.instance_number = number;
  client.authorization_value = "Bearer " + std::string(64, 'a');
  client.instance_value = "instance-4";
  return client;
}

TEST(PrepareSidecarCall, ACurrentClientGivesTheTwoEntriesInOrderAndTheMessageUnchanged) {
  const auto client = client_numbered(4, 4);
  protocol::v2::GetSessionRequest request;
  request.session_id = "session-1";
  auto call = prepare_sidecar_call(client, request, 15s);
  ASSERT_TRUE(call);
  const calls::CallMetadata expected{{"authorization", client.authorization_value},
                                     {"x-sidecar-instance", "instance-4"}};
  EXPECT_EQ(call->metadata, expected);
  EXPECT_EQ(call->message, request);
  EXPECT_EQ(call->deadline, 15s);

  // A message without fields still carries both identity entries.
  auto empty = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->metadata.size(), 2u);
}

TEST(PrepareSidecarCall, AMovedCounterRefusesEveryFurtherCall) {
  auto client = client_numbered(4, 4);
  auto before = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  // The client holds the counter through a shared pointer, so the increment reaches it while its
  // own number stays 4; 4 against 5 is refused.
  client.instance_counter->fetch_add(1);
  auto after = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  EXPECT_TRUE(before);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().code, "sidecar_instance_changed");
}

TEST(MetadataValue, AllowsTabAndHighBytesButNoOtherControlByte) {
  EXPECT_TRUE(is_valid_metadata_value("Bearer abc\tdef\xC3\xA9"));
  EXPECT_FALSE(is_valid_metadata_value("a\nb"));
  // The explicit length keeps the zero byte in the string; without it the text would end after the
  // first letter and pass.
  EXPECT_FALSE(is_valid_metadata_value(std::string{"a\0b", 3}));
  EXPECT_FALSE(is_valid_metadata_value("a\x7f"));
}

}  // namespace
}  // namespace wendle::editor::sidecar
