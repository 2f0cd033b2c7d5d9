// The forms without a name convert a message under its own schema type, exactly as naming that
// type does.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;
using testing::json;
using testing::refused;

// A nested type's name keeps its outer type's, joined by a dot as in the schema.
static_assert(detail::own_schema_name<v2::TaskStatus>() == "TaskStatus");
static_assert(detail::own_schema_name<v2::DtoRecord_ItemsEntry>() == "DtoRecord.ItemsEntry");

TEST(OwnSchemaType, RepliesConvertAsUnderTheirOwnName) {
  const v2::TaskStatus status{.state = 3};
  EXPECT_EQ(bridge_to_json(status), bridge_to_json("TaskStatus", status));
  const auto text = bridge_to_json_text(status);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, R"({"state":3})");
  // A reply its type refuses (a required member absent) is refused the same way.
  EXPECT_TRUE(refused(bridge_to_json(v2::AgentDeleted{})));
  EXPECT_TRUE(refused(bridge_to_json_text(v2::AgentDeleted{})));
}

TEST(OwnSchemaType, RequestsConvertAsUnderTheirOwnName) {
  using Commit = v2::DtoEditorTextCommitRequest;
  const auto body = json(R"({"previewId": "p", "acceptWarnings": true})");
  const auto commit = bridge_from_json<Commit>(body);
  ASSERT_TRUE(commit.has_value());
  EXPECT_EQ(*commit, (Commit{.preview_id = "p", .accept_warnings = true}));
  EXPECT_EQ(commit, bridge_from_json<Commit>("DtoEditorTextCommitRequest", body));
  EXPECT_TRUE(refused(bridge_from_json<Commit>(json("{}"))));
}

}  // namespace
}  // namespace wendle::editor::codec
