// Call preparation: the instance check, the three entries and the deadline's header form.
#include "editor/sidecar/prepare_sidecar_call.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "editor/grpc/grpc_timeout_text.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;

TEST(GrpcTimeoutText, TakesTheFirstUnitWhoseCountFitsEightDigits) {
  // A count may reach 99999999. 1500ms is 1500000000ns, ten digits, so it moves on to
  // microseconds; 100s is 100000000us, nine digits, so it becomes 100000m. Zero fits the first
  // unit at once.
  const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases{
      {0s, "0n"},
      {50ms, "50000000n"},
      {1500ms, "1500000u"},
      {2s, "2000000u"},
      {3s, "3000000u"},
      {15s, "15000000u"},
      {30s, "30000000u"},
      {99999999us, "99999999u"},
      {100s, "100000m"},
      {120s, "120000m"},
      {285s, "285000m"},
      {100000s, "100000S"},
      {std::chrono::hours(2000000), "2000000H"},
  };
  for (const auto& [deadline, text] : cases) EXPECT_EQ(grpc::grpc_timeout_text(deadline), text);
}

// A client is current while its own number equals the shared counter. The counter sits behind a
// shared pointer, so a test can move it after the client is built.
SidecarClient client_numbered(std::uint64_t number, std::uint64_t counter) {
  SidecarClient client;
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(counter);
  client.instance_number = number;
  client.authorization_value = "Bearer " + std::string(64, 'a');
  client.instance_value = "instance-4";
  return client;
}

TEST(PrepareSidecarCall, ACurrentClientGivesTheThreeEntriesInOrderAndTheMessageUnchanged) {
  const auto client = client_numbered(4, 4);
  protocol::v2::GetSessionRequest request;
  request.session_id = "session-1";
  auto call = prepare_sidecar_call(client, request, 15s);
  ASSERT_TRUE(call);
  const grpc::CallMetadata expected{{"authorization", client.authorization_value},
                                    {"x-sidecar-instance", "instance-4"},
                                    {"grpc-timeout", "15000000u"}};
  EXPECT_EQ(call->metadata, expected);
  EXPECT_EQ(call->message, request);
  EXPECT_EQ(call->deadline, 15s);

  // A request with no field set still carries all three entries.
  auto empty = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->metadata.size(), 3u);
}

TEST(PrepareSidecarCall, AMovedCounterRefusesEveryFurtherCall) {
  auto client = client_numbered(4, 4);
  auto before = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  // The counter is now 5 against the client's 4, which is what a replaced instance looks like to
  // an old client.
  client.instance_counter->fetch_add(1);
  auto after = prepare_sidecar_call(client, protocol::v2::GetInfoRequest{}, 3s);
  EXPECT_TRUE(before);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "sidecar_instance_changed");
}

TEST(MetadataValue, AllowsTabAndHighBytesButNoOtherControlByte) {
  EXPECT_TRUE(is_valid_metadata_value("Bearer abc\tdef\xC3\xA9"));
  EXPECT_FALSE(is_valid_metadata_value("a\nb"));
  // The length 3 keeps the bytes after the NUL; built from the literal alone the string would be
  // "a", which is valid.
  EXPECT_FALSE(is_valid_metadata_value(std::string{"a\0b", 3}));
  // 0x7f is a control byte that lies above the printable ASCII range, so a check for bytes below
  // 0x20 alone would let it through.
  EXPECT_FALSE(is_valid_metadata_value("a\x7f"));
}

}  // namespace
}  // namespace wendle::editor::sidecar
