/*
 * Pins the JSON of the account, update, report, agent and telemetry records by comparing whole
 * strings. Records go out in two forms: `encode_to_text` writes a record's keys in a fixed order
 * of its own, while `encode_to_value` builds a JSON value whose keys `write_json` then prints in
 * byte order. Several tests encode the same record both ways, so a change to one form must not be
 * assumed to carry over to the other. Others decode first, to show which keys are read, ignored or
 * required. Absence is handled field by field: some unset members become null and others lose
 * their key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/json_text_reader.hpp"
#include "types/account_records.hpp"
#include "types/agent_records.hpp"
#include "types/report_records.hpp"
#include "types/result_text.hpp"
#include "types/telemetry_records.hpp"
#include "types/update_records.hpp"

namespace wendle::types {
namespace {

using base::encode_to_text;
using base::encode_to_value;
using base::write_json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ServiceRecords, AuthSessionLeavesOutTheAccountWhenSignedOut) {
  EXPECT_EQ(encode_to_text(AuthSession{}), R"({"authenticated":false})");
  // `name` is left unset on purpose: inside an account an unset member is written as null, whereas
  // an unset account drops its key altogether.
  AuthSession signed_in{.authenticated = true,
                        .account = AccountInfo{.id = base::JsonValue(7), .avatar_url = "u"}};
  EXPECT_EQ(encode_to_text(signed_in),
            R"({"authenticated":true,"account":{"id":7,"name":null,"avatarUrl":"u"}})");
  EXPECT_EQ(encode_to_text(AccountInfo{}), R"({"id":null,"name":null,"avatarUrl":null})");
  EXPECT_EQ(encode_to_text(WechatLoginPayload{.ticket = "t", .qrcode = "data:image/png;base64,x"}),
            R"({"ticket":"t","qrcode":"data:image/png;base64,x"})");
}

TEST(ServiceRecords, UpdateCheckWritesNullWithoutAnUpgradeAndNeverTheDownloadLink) {
  EXPECT_EQ(encode_to_text(UpdateCheckResult{.current_version = "1.2.0"}),
            R"({"currentVersion":"1.2.0","upgrade":null})");
  // The input holds one key the record does not know, `extra`, which must not make decoding fail,
  // and a download link, which is read but not written back.
  auto upgrade = base::decode_from_text<Upgrade>(
      R"({"version":"1.3.0","version_num":130,"bundle":"b","download_url":"https://d/x",)"
      R"("prompt":"p","force":true,"extra":1})");
  // Stops the test before the dereferences below if decoding failed, and prints the decoder's own
  // message.
  ASSERT_TRUE(upgrade) << upgrade.error().display();
  // Shows that the link really was stored, so its absence from the text below is the writer's
  // doing and not a lost field.
  EXPECT_EQ(upgrade->download_url, "https://d/x");
  EXPECT_EQ(encode_to_text(UpdateCheckResult{.current_version = "1.2.0", .upgrade = *upgrade}),
            R"({"currentVersion":"1.2.0","upgrade":{"version":"1.3.0","version_num":130,)"
            R"("bundle":"b","prompt":"p","force":true}})");
}

// With no enclosing object there is no key to leave out, so an empty optional has to become the
// bare text `null`.
TEST(ServiceRecords, AnAbsentWholeResultIsNull) {
  EXPECT_EQ(encode_optional_to_text(std::optional<ReportInput>()), "null");
  EXPECT_EQ(encode_optional_to_text(
                std::optional<ReportInput>({.id = "i", .stage = "save", .details = "d"})),
            R"({"id":"i","stage":"save","details":"d"})");
  EXPECT_EQ(encode_optional_to_text(std::optional<AgentExtractExportResult>()), "null");
  EXPECT_EQ(encode_to_text(AgentExtractExportResult{.file_size = 5, .export_recorded = true}),
            R"({"fileSize":5,"exportRecorded":true})");
  EXPECT_EQ(encode_to_text(ReportResult{.id = "r", .attachment_status = "uploaded"}),
            R"({"id":"r","attachmentStatus":"uploaded"})");
}

// The ids go in as -1 and 2 and come out in the same places; an empty list gives `[]`, not null.
TEST(ServiceRecords, AgentModelsAreAnArrayInListOrder) {
  EXPECT_EQ(encode_list_to_text(std::vector<AgentModel>{}), "[]");
  EXPECT_EQ(encode_list_to_text(std::vector<AgentModel>{{.id = -1, .provider = "p", .model = "m"},
                                                        {.id = 2, .provider = "q", .model = "n"}}),
            R"([{"id":-1,"provider":"p","model":"m"},{"id":2,"provider":"q","model":"n"}])");
}

TEST(ServiceRecords, SourcePlacesWriteNonFiniteFloatsAsNullAndLeaveOutAbsentParts) {
  EXPECT_EQ(encode_to_text(AgentSourceRef{.page_number = 1, .artifact_revision_id = "r"}),
            R"({"pageNumber":1,"artifactRevisionId":"r"})");
  // One corner and one coordinate are non-finite, to show that null replaces just that number and
  // its neighbours survive. The box is written as an object with named corners, the point as a
  // two-element array.
  AgentSourceRef ref{.page_number = 2,
                     .artifact_revision_id = "r",
                     .bbox = AgentSourceBox{.x0 = 0, .y0 = 1.5, .x1 = kNaN, .y1 = 12},
                     .point = base::Point{INFINITY, 3}};
  EXPECT_EQ(encode_to_text(ref),
            R"({"pageNumber":2,"artifactRevisionId":"r","bbox":{"x0":0.0,"y0":1.5,"x1":null,)"
            R"("y1":12.0},"point":[null,3.0]})");
  // The sorting reaches nested objects too: the box goes from x0, y0, x1, y1 in the text form to
  // x0, x1, y0, y1 here.
  EXPECT_EQ(write_json(encode_to_value(ref)),
            R"({"artifactRevisionId":"r","bbox":{"x0":0.0,"x1":null,"y0":1.5,"y1":12.0},)"
            R"("pageNumber":2,"point":[null,3.0]})");
}

TEST(ServiceRecords, ChatTurnsWriteOnlyWhatTheyHold) {
  // An empty `content` is still written, because only the optional members may drop out of a turn.
  EXPECT_EQ(encode_to_text(ChatTurn{.role = "user", .content = ""}),
            R"({"role":"user","content":""})");
  // Every optional is set, with `source_refs` present but empty, so it must appear as `[]`. The
  // output reference is a free JSON value given with `z` before `b`; it comes out with `b` first
  // even in the text form, since its keys are already sorted inside the value.
  ChatTurn turn{
      .role = "assistant",
      .content = "c",
      .event_id = "e",
      .run_id = "run",
      .artifact_revision_id = "a",
      .output_refs = std::vector<base::JsonValue>{*base::parse_json_value(R"({"z":1,"b":[2]})")},
      .source_refs = std::vector<AgentSourceRef>{}};
  EXPECT_EQ(encode_to_text(turn),
            R"({"role":"assistant","content":"c","eventId":"e","runId":"run",)"
            R"("artifactRevisionId":"a","outputRefs":[{"b":[2],"z":1}],"sourceRefs":[]})");
  // The value form, written out by the enclosing request, has its keys in byte order.
  EXPECT_EQ(write_json(encode_to_value(turn)),
            R"({"artifactRevisionId":"a","content":"c","eventId":"e","outputRefs":[{"b":[2],)"
            R"("z":1}],"role":"assistant","runId":"run","sourceRefs":[]})");
  // Unlike the optional parts of a turn, an unset conversation id keeps its key and is written as
  // null.
  EXPECT_EQ(encode_to_text(ConversationHistory{}), R"({"conversationId":null,"messages":[]})");
  EXPECT_EQ(encode_to_text(ConversationHistory{.conversation_id = "c",
                                               .messages = {{.role = "user", .content = "q"}}}),
            R"({"conversationId":"c","messages":[{"role":"user","content":"q"}]})");
}

TEST(ServiceRecords, ChatTurnKeysMatchExactlyAndOthersAreIgnored) {
  // `Content` and `runid` differ from real keys only in case, so they are skipped like `extra`.
  // Comparing the whole turn proves that neither one overwrote `content` or filled `run_id`.
  auto turn = RecordIo<ChatTurn>::from_value(*base::parse_json_value(
      R"({"role":"user","content":"c","Content":"x","runid":"r","extra":{"a":[null]}})"));
  ASSERT_TRUE(turn) << turn.error().display();
  EXPECT_EQ(*turn, (ChatTurn{.role = "user", .content = "c"}));
  // `Role` is skipped as unknown, which leaves both `role` and `content` missing; the error names
  // `role`.
  EXPECT_EQ(
      RecordIo<ChatTurn>::from_value(*base::parse_json_value(R"({"Role":"user"})")).error().message,
      "missing field `role`");
}

TEST(ServiceRecords, AgentSelectionValueHasItsKeysInByteOrder) {
  AgentSelection selection{.page = 3, .unit_id = "u", .revision = "r"};
  EXPECT_EQ(write_json(RecordIo<AgentSelection>::to_value(selection)),
            R"({"page":3,"revision":"r","unitId":"u"})");
  // The array form is positional and follows page, unit, revision, which is not the byte order of
  // the keys written above. Reordering the record's fields would change what such an array means.
  EXPECT_EQ(*RecordIo<AgentSelection>::from_value(*base::parse_json_value(R"([3,"u","r"])")),
            selection);
}

TEST(ServiceRecords, TelemetryPropertiesAreSortedAndEventsComeLast) {
  // The keys are inserted out of order, so the sorted output cannot come from insertion order; the
  // capital in `Alpha` puts it ahead of the lowercase keys.
  TelemetryProperties properties;
  properties.emplace("zeta", 1);
  properties.emplace("beta", "b");
  properties.emplace("Alpha", nullptr);
  EXPECT_EQ(encode_to_text(QueueEntry{.event_id = "e",
                                      .event = "app_start",
                                      .occurred_at = "1970-01-01T00:00:00Z",
                                      .properties = properties,
                                      .queued_at = -5}),
            R"({"eventId":"e","event":"app_start","occurredAt":"1970-01-01T00:00:00Z",)"
            R"("properties":{"Alpha":null,"beta":"b","zeta":1},"queuedAt":-5})");
  // The event sets no properties, and its body still carries an empty `properties` object rather
  // than dropping the key.
  TelemetryBatchBody body{.install_id = "i",
                          .session_id = "s",
                          .app_version = "1",
                          .platform = "linux",
                          .arch = "x86_64",
                          .locale = "zh-CN",
                          .events = {{.event_id = "e", .event = "n", .occurred_at = "t"}}};
  EXPECT_EQ(encode_to_text(body),
            R"({"installId":"i","sessionId":"s","appVersion":"1","platform":"linux",)"
            R"("arch":"x86_64","locale":"zh-CN","events":[{"eventId":"e","event":"n",)"
            R"("occurredAt":"t","properties":{}}]})");
}

}  // namespace
}  // namespace wendle::types
