// The records of the maker's API and of the local account, telemetry and report files: what each
// reader accepts, refuses and fills in, and what the writers give back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_cases.hpp"
#include "record_io_cases.hpp"
#include "reply_cases.hpp"
#include "types/account_records.hpp"
#include "types/record_io.hpp"
#include "types/report_records.hpp"
#include "types/tea_response.hpp"
#include "types/telemetry_records.hpp"
#include "types/update_records.hpp"

namespace wendle::types {
namespace maker_records_test {

using testing::failure;

// A body and what reading it gives: "ok" or the failure with its position.
struct BodyCase {
  // The members are views, so the text behind them must outlive the check. String literals do; a
  // test that builds its texts at run time has to keep them in strings, as the queue test does.
  std::string_view body;
  std::string_view outcome;
};

// The parsers return different types, so the parser is a template argument and failure reduces
// each result to one text, "ok" or the message. The body is printed on a mismatch because many
// cases share this one line.
template <auto Parse>
void expect_body_outcomes(std::initializer_list<BodyCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(failure(Parse(c.body)), c.outcome) << c.body;
}

// The account a session check's reply carries, written back as the front end gets it.
std::string account_written(std::string_view body) {
  // There are three kinds of result: the error message with its position, "no data" when the
  // payload is missing or null, and otherwise the session as JSON. One string column in a table
  // can therefore hold both successes and refusals.
  auto reply = parse_tea_response_account_info(body);
  if (!reply) return reply.error().display();
  if (!reply->data) return "no data";
  // The session is marked authenticated here regardless of the reply's code, because only the
  // account's form is of interest.
  return encode_auth_session({.authenticated = true, .account = reply->data});
}

// A code other than 0 is still a well-formed reply, so the caller has to look at the code itself.
// Unknown members such as `message` are skipped whatever they hold. An object may leave out
// `data`, but the array form needs both elements. The code must be a signed 64-bit integer, so
// 9223372036854775808, one above the maximum, is refused. White space may follow the reply, other
// text may not.
TEST(MakerRecords, TheEnvelopeJudgesItsShapeOnly) {
  expect_body_outcomes<parse_tea_response_account_info>({
      {R"({"code":0})", "ok"},
      {R"({"code":0,"data":null})", "ok"},
      {R"({"code":-1,"message":{"any":[1,"thing"]},"other":null})", "ok"},
      {"[0,null]", "ok"},
      {"{\"code\":0}\n \t\r", "ok"},
      {"{}", "missing field `code` at line 1 column 2"},
      {R"({"code":0,"code":1})", "duplicate field `code` at line 1 column 16"},
      {R"({"code":"0"})", R"(invalid type: string "0", expected i64 at line 1 column 11)"},
      {R"({"code":0.0})", "invalid type: floating point `0.0`, expected i64 at line 1 column 11"},
      {R"({"code":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 27"},
      {R"({"code":null})", "invalid type: null, expected i64 at line 1 column 12"},
      {"[0]", "invalid length 1, expected struct TeaResponse with 2 elements at line 1 column 3"},
      {"[0,null,1]", "trailing characters at line 1 column 9"},
      {R"({"code":0} x)", "trailing characters at line 1 column 12"},
      {"0", "invalid type: integer `0`, expected struct TeaResponse at line 1 column 1"},
      // A payload of the wrong kind refuses the whole envelope.
      {R"({"code":0,"data":"a"})",
       R"(invalid type: string "a", expected struct AccountInfo at line 1 column 20)"},
  });
  // An empty object is an account with nothing set, which is not the same as no account. The
  // negative code is passed on unchanged.
  auto reply = parse_tea_response_account_info(R"([-7,{}])");
  ASSERT_TRUE(reply) << reply.error().display();
  EXPECT_EQ(reply->code, -7);
  EXPECT_EQ(reply->data, AccountInfo{});
  // Null gives no account, just as a missing key does, and `data` may come before `code`.
  EXPECT_EQ(parse_tea_response_account_info(R"({"data":null,"code":0})")->data, std::nullopt);
}

// The id may be any JSON value and keeps its kind, so the number 42 and the string "42" stay
// different. An object as id is rewritten with its members in byte order. Key names are matched by
// case, so `AvatarUrl` and `avatarurl` are merely unknown and don't clash.
TEST(MakerRecords, AnAccountKeepsItsIdAsSentAndTakesEitherAvatarKey) {
  const struct {
    std::string_view body;
    // Holds either the session text or the error message, as account_written returns both in the
    // same way.
    std::string_view written;
  } cases[] = {
      {R"({"code":0,"data":{}})",
       R"({"authenticated":true,"account":{"id":null,"name":null,"avatarUrl":null}})"},
      {R"({"code":0,"data":{"id":42,"name":"n","avatarUrl":"a","extra":[1]}})",
       R"({"authenticated":true,"account":{"id":42,"name":"n","avatarUrl":"a"}})"},
      {R"({"code":0,"data":{"id":"42","avatar_url":"s"}})",
       R"({"authenticated":true,"account":{"id":"42","name":null,"avatarUrl":"s"}})"},
      {R"({"code":0,"data":{"id":{"b":1,"a":[true]},"name":null}})",
       R"({"authenticated":true,"account":{"id":{"a":[true],"b":1},"name":null,"avatarUrl":null}})"},
      {R"({"code":0,"data":{"id":null}})",
       R"({"authenticated":true,"account":{"id":null,"name":null,"avatarUrl":null}})"},
      // The array form may end after any field.
      {R"({"code":0,"data":[]})",
       R"({"authenticated":true,"account":{"id":null,"name":null,"avatarUrl":null}})"},
      {R"({"code":0,"data":[7]})",
       R"({"authenticated":true,"account":{"id":7,"name":null,"avatarUrl":null}})"},
      {R"({"code":0,"data":[7,"n","a"]})",
       R"({"authenticated":true,"account":{"id":7,"name":"n","avatarUrl":"a"}})"},
      {R"({"code":0,"data":[7,"n","a",1]})", "trailing characters at line 1 column 29"},
      // Both spellings name one field.
      {R"({"code":0,"data":{"avatarUrl":"a","avatar_url":"s"}})",
       "duplicate field `avatarUrl` at line 1 column 46"},
      {R"({"code":0,"data":{"avatar_url":"s","avatar_url":"s"}})",
       "duplicate field `avatarUrl` at line 1 column 47"},
      {R"({"code":0,"data":{"avatar_url":1}})",
       "invalid type: integer `1`, expected a string at line 1 column 32"},
      {R"({"code":0,"data":{"AvatarUrl":"a","avatarurl":"b"}})",
       R"({"authenticated":true,"account":{"id":null,"name":null,"avatarUrl":null}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(account_written(c.body), c.written) << c.body;
}

// The alias has to hold on both routes, since a value tree is decoded separately from text. The
// clash is reported under the main spelling `avatarUrl`, here without a position.
TEST(MakerRecords, TheAvatarAliasHoldsInAValueTreeToo) {
  auto account = base::decode_from_value<AccountInfo>(testing::json(R"({"avatar_url":"s"})"));
  ASSERT_TRUE(account) << account.error().display();
  EXPECT_EQ(account->avatar_url, "s");
  EXPECT_EQ(failure(base::decode_from_value<AccountInfo>(
                testing::json(R"({"avatarUrl":"a","avatar_url":"s"})"))),
            "duplicate field `avatarUrl`");
}

// The envelope may have a null payload, but inside a sign-in reply the account may be neither null
// nor missing. An empty object or a short array such as [1] is enough for it, because the
// account's own fields are optional.
TEST(MakerRecords, SignInRepliesNeedTheirFields) {
  expect_body_outcomes<parse_tea_response_login_response>({
      {R"({"code":0,"data":{"token":"t","account":{},"x":1}})", "ok"},
      {R"({"code":0,"data":["t",[1]]})", "ok"},
      {R"({"code":0,"data":{"token":"t","account":null}})",
       "invalid type: null, expected struct AccountInfo at line 1 column 44"},
      {R"({"code":0,"data":{"token":"t"}})", "missing field `account` at line 1 column 30"},
      {R"({"code":0,"data":{"account":{}}})", "missing field `token` at line 1 column 31"},
      {R"({"code":0,"data":["t"]})",
       "invalid length 1, expected struct LoginResponse with 2 elements at line 1 column 22"},
  });
  // The account stands before the token to show that order doesn't matter, and the blanks around
  // the token must survive, since trimming would change a credential.
  auto login = parse_tea_response_login_response(
      R"({"code":0,"data":{"account":{"name":"n"},"token":" t "}})");
  // Both levels are checked before the payload is read: the reply may have failed, or may have
  // succeeded without data.
  ASSERT_TRUE(login && login->data);
  EXPECT_EQ(*login->data, (LoginResponse{.token = " t ", .account = {.name = "n"}}));

  // The ticket and the QR code are both required strings. The extra `expires` is skipped, so the
  // server can send more members without breaking the sign-in.
  expect_body_outcomes<parse_tea_response_wechat_login_payload>({
      {R"({"code":0,"data":{"ticket":"t","qrcode":"q","expires":60}})", "ok"},
      {R"({"code":0,"data":{"ticket":"t"}})", "missing field `qrcode` at line 1 column 31"},
      {R"({"code":0,"data":{"ticket":"t","qrcode":null}})",
       "invalid type: null, expected a string at line 1 column 44"},
  });
  EXPECT_EQ(encode_wechat_login_payload({.ticket = "t", .qrcode = "q"}),
            R"({"ticket":"t","qrcode":"q"})");
}

// Missing lists count as empty, but a null list is refused. The array form has three places: with
// four lists the error is at column 28, where the fourth one starts. A rejected event needs both
// its id and its code in either form.
TEST(MakerRecords, ABatchReplyListsWhatTheServerTook) {
  expect_body_outcomes<parse_tea_response_batch_response>({
      {R"({"code":0,"data":{}})", "ok"},
      {R"({"code":0,"data":[]})", "ok"},
      {R"({"code":0,"data":[[],[],[],[]]})", "trailing characters at line 1 column 28"},
      {R"({"code":0,"data":{"acceptedEventIds":null}})",
       "invalid type: null, expected a sequence at line 1 column 41"},
      {R"({"code":0,"data":{"acceptedEventIds":[1]}})",
       "invalid type: integer `1`, expected a string at line 1 column 39"},
      {R"({"code":0,"data":{"rejected":[{"eventId":"e"}]}})",
       "missing field `code` at line 1 column 45"},
      {R"({"code":0,"data":{"rejected":[["e"]]}})",
       "invalid length 1, expected struct RejectedEvent with 2 elements at line 1 column 35"},
  });
  // The two rejected events use different forms and keep their order, the unknown `why` is
  // dropped, and a code made of blanks is kept as it is.
  auto reply = parse_tea_response_batch_response(
      R"({"code":0,"data":{"rejected":[{"eventId":"b","code":"x","why":1},["c","  "]],)"
      R"("acceptedEventIds":["a"]}})");
  ASSERT_TRUE(reply && reply->data) << failure(reply);
  EXPECT_EQ(*reply->data, (BatchResponse{.accepted_event_ids = {"a"},
                                         .rejected = {{.event_id = "b", .code = "x"},
                                                      {.event_id = "c", .code = "  "}}}));
  // A single inner list fills the accepted ids, the first field, and leaves the rest empty.
  reply = parse_tea_response_batch_response(R"({"code":0,"data":[["x"]]})");
  ASSERT_TRUE(reply && reply->data) << failure(reply);
  EXPECT_EQ(*reply->data, (BatchResponse{.accepted_event_ids = {"x"}}));
}

// The reader doesn't compare the flag with the upgrade: true with a null upgrade is accepted, so a
// caller must test the upgrade itself before using it.
TEST(MakerRecords, AnUpdateReplyTakesSnakeCaseKeysAndDefaultsTheNotes) {
  // The members are kept without braces so that a case can append one more before closing the
  // object. They are the four required ones.
  const std::string upgrade = R"("version":"v","version_num":7,"bundle":"b","download_url":"u")";
  expect_body_outcomes<parse_check_response>({
      {R"({"code":0,"data":{"is_upgrade":false}})", "ok"},
      {R"({"code":0,"data":{"is_upgrade":false,"upgrade":null}})", "ok"},
      {R"({"code":0})", "ok"},
      {R"({"code":0,"data":null})", "ok"},
      {"[0,[true,null]]\n", "ok"},
      {R"({"data":null})", "missing field `code` at line 1 column 13"},
      // The payload is read where it stands, so its own fault is met before the missing code.
      {R"({"data":{}})", "missing field `is_upgrade` at line 1 column 10"},
      {R"({"code":0,"data":{}})", "missing field `is_upgrade` at line 1 column 19"},
      {R"({"code":0,"data":{"is_upgrade":"true"}})",
       R"(invalid type: string "true", expected a boolean at line 1 column 37)"},
      {R"({"code":0,"data":{"is_upgrade":true,"upgrade":{"version":"v"}}})",
       "missing field `version_num` at line 1 column 61"},
  });
  // Wraps one upgrade in a full reply. The text before it is 46 characters long, so an error
  // column is 46 plus the place within the upgrade: in ["v",-1,"b","u"] the 1 is the seventh
  // character, which gives column 53.
  const auto upgrade_outcome = [](const std::string& members) {
    return failure(
        parse_check_response(R"({"code":0,"data":{"is_upgrade":true,"upgrade":)" + members + "}}"));
  };
  // The prompt and the force flag may be left out, though neither may be null when it is given, as
  // the refusals below show.
  EXPECT_EQ(upgrade_outcome("{" + upgrade + "}"), "ok");
  // The version number is unsigned 64-bit, and this is its largest value. It must be written as an
  // integer, so 1.0 is refused further down.
  EXPECT_EQ(upgrade_outcome(R"(["v",18446744073709551615,"b","u"])"), "ok");
  EXPECT_EQ(upgrade_outcome(R"(["v",7,"b","u","p",true])"), "ok");
  EXPECT_EQ(upgrade_outcome("{" + upgrade + R"(,"prompt":null})"),
            "invalid type: null, expected a string at line 1 column 122");
  EXPECT_EQ(upgrade_outcome("{" + upgrade + R"(,"force":null})"),
            "invalid type: null, expected a boolean at line 1 column 121");
  EXPECT_EQ(upgrade_outcome(R"(["v",-1,"b","u"])"),
            "invalid value: integer `-1`, expected u64 at line 1 column 53");
  EXPECT_EQ(upgrade_outcome(R"(["v",1.0,"b","u"])"),
            "invalid type: floating point `1.0`, expected u64 at line 1 column 54");
  // No camel case spelling is accepted here, unlike the avatar key of an account: `downloadUrl` is
  // skipped as unknown and the required key counts as missing.
  EXPECT_EQ(upgrade_outcome(R"({"version":"v","version_num":7,"bundle":"b","downloadUrl":"u"})"),
            "missing field `download_url` at line 1 column 108");
  // Four elements would be enough, since the last two have defaults, but the message names the
  // full count of 6. The seventh element in the next case is one too many.
  EXPECT_EQ(upgrade_outcome(R"(["v",7,"b"])"),
            "invalid length 3, expected struct Upgrade with 6 elements at line 1 column 57");
  EXPECT_EQ(upgrade_outcome(R"(["v",7,"b","u","p",true,1])"),
            "trailing characters at line 1 column 71");

  auto reply = parse_check_response(R"({"code":0,"data":{"is_upgrade":true,"upgrade":["v",7,)"
                                    R"("com.velmora.brannock","https://d/x"]}})");
  // Three things must hold before the upgrade may be read: the parse succeeded, the payload is
  // there, and the upgrade in it isn't null.
  ASSERT_TRUE(reply && reply->data && reply->data->upgrade) << failure(reply);
  EXPECT_EQ(reply->data->upgrade->download_url, "https://d/x");
  // The result for the front end has no download address, although the record passed in still
  // holds it. The prompt and the force flag were not sent, so their defaults, an empty text and
  // false, are written.
  EXPECT_EQ(
      encode_update_check_result({.current_version = "4.2.1", .upgrade = reply->data->upgrade}),
      R"({"currentVersion":"4.2.1","upgrade":{"version":"v","version_num":7,)"
      R"("bundle":"com.velmora.brannock","prompt":"","force":false}})");
}

// Numbers and null don't stand in for the switch: 0 is refused and not read as false. Unknown
// members are ignored and a line end may follow, while a second array element is an error.
TEST(MakerRecords, TheTelemetrySwitchIsOneBoolean) {
  expect_body_outcomes<parse_telemetry_settings>({
      {R"({"enabled":false})", "ok"},
      {"{\"enabled\":true,\"other\":1}\n", "ok"},
      {"[true]", "ok"},
      {R"({"enabled":0})", "invalid type: integer `0`, expected a boolean at line 1 column 12"},
      {R"({"enabled":null})", "invalid type: null, expected a boolean at line 1 column 15"},
      {"{}", "missing field `enabled` at line 1 column 2"},
      {"[]",
       "invalid length 0, expected struct TelemetrySettings with 1 element at line 1 column 2"},
      {"[true,false]", "trailing characters at line 1 column 7"},
      {R"({"enabled":true}x)", "trailing characters at line 1 column 17"},
  });
  // False is read from the array form here, because a reader that always gave true would pass the
  // "ok" cases above.
  EXPECT_EQ(parse_telemetry_settings("[false]")->enabled, false);
  EXPECT_EQ(encode_telemetry_settings({.enabled = false}), R"({"enabled":false})");
}

// The file is read as a whole, so a fault in the second entry also gives up the first one. Entries
// are judged by form only: unknown event names and a negative time such as -5 are accepted, and
// properties may hold any values but must be an object.
TEST(MakerRecords, OneBadEntryMakesTheQueueFileUnreadable) {
  // Places the entry after a valid one, which takes up the first 90 characters together with the
  // opening of the file. A column of 106 therefore means the sixteenth character of the entry, the
  // closing bracket of ["b","e","t",{}].
  const auto file = [](std::string_view entry) {
    return R"({"events":[{"eventId":"a","event":"logout","occurredAt":"t","properties":{},)"
           R"("queuedAt":1},)" +
           std::string(entry) + "]}";
  };
  // Ends after the third member, comma included, so that each case supplies its own properties and
  // time.
  const std::string entry_start = R"({"eventId":"b","event":"e","occurredAt":"t",)";
  const struct {
    // An owning string, because most texts are put together by the helper and a view of them would
    // dangle once the table is built.
    std::string text;
    std::string_view outcome;
  } cases[] = {
      {R"({"events":[]})", "ok"},
      {file(entry_start + R"("properties":{"k":[1]},"queuedAt":-5})"), "ok"},
      {file(R"(["b","e","t",{},2])"), "ok"},
      {"{}", "missing field `events` at line 1 column 2"},
      {R"({"events":null})", "invalid type: null, expected a sequence at line 1 column 14"},
      {file(entry_start + R"("properties":{}})"), "missing field `queuedAt` at line 1 column 150"},
      {file(entry_start + R"("properties":{},"queuedAt":1.5})"),
       "invalid type: floating point `1.5`, expected i64 at line 1 column 164"},
      {file(entry_start + R"("properties":{},"queuedAt":9223372036854775808})"),
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 180"},
      {file(entry_start + R"("properties":null,"queuedAt":1})"),
       "invalid type: null, expected a map at line 1 column 151"},
      {file(entry_start + R"("properties":"p","queuedAt":1})"),
       R"(invalid type: string "p", expected a map at line 1 column 150)"},
      {file(R"(["b","e","t",{}])"),
       "invalid length 4, expected struct QueueEntry with 5 elements at line 1 column 106"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(parse_queue_file(c.text)), c.outcome) << c.text;
}

// Inside the properties a repeated key is no error, unlike a repeated field of a record: the last
// value wins. Here `a` is first 2 and then an object, and in that object `x` goes from 1 to 2, so
// the output has "a":{"x":2,"y":0} ahead of `b`.
TEST(MakerRecords, TheQueueIsWrittenWithItsPropertiesInByteOrder) {
  // The entry is read from its array form and written as an object, so a file that is read and
  // saved may change its form but not its content.
  auto queue = parse_queue_file(
      R"({"events":[["e1","pdf_opened","2024-05-01T08:30:15.25Z",{"b":1,"a":2,"a":{"y":0,"x":1,"x":2}},-5]]})");
  ASSERT_TRUE(queue) << failure(queue);
  EXPECT_EQ(
      encode_queue_file(*queue),
      R"({"events":[{"eventId":"e1","event":"pdf_opened","occurredAt":"2024-05-01T08:30:15.25Z",)"
      R"("properties":{"a":{"x":2,"y":0},"b":1},"queuedAt":-5}]})");
  // A queue with nothing in it still has its `events` key, which the reader requires.
  EXPECT_EQ(encode_queue_file({}), R"({"events":[]})");
  // An empty batch can be written too: the list stays as [] after the six descriptive members.
  EXPECT_EQ(encode_telemetry_batch({.install_id = "i",
                                    .session_id = "s",
                                    .app_version = "4.2.1",
                                    .platform = "windows",
                                    .arch = "x86_64",
                                    .locale = "und",
                                    .events = {}}),
            R"({"installId":"i","sessionId":"s","appVersion":"4.2.1","platform":"windows",)"
            R"("arch":"x86_64","locale":"und","events":[]})");
}

// The same record is reached by two routes, and their messages differ. With four elements, text
// reading stops at the surplus one and reports trailing characters at column 14, while a value
// tree knows the whole length and reports 4.
TEST(MakerRecords, AReportIsThreeStringsAsTextOrAsAnArgument) {
  // All three members are required strings without a fixed set of values: "preview" and "s" both
  // pass as the stage. Unknown members are skipped, but a second value after the object is
  // refused.
  expect_body_outcomes<parse_report_input>({
      {R"({"id":"x","stage":"preview","details":"d","extra":[1]})", "ok"},
      {"[\"x\",\"s\",\"d\"]\n", "ok"},
      {R"({"id":"x","stage":"preview"})", "missing field `details` at line 1 column 28"},
      {R"({"id":"x","stage":"preview","details":null})",
       "invalid type: null, expected a string at line 1 column 42"},
      {R"({"id":"x","id":"y","stage":"s","details":"d"})",
       "duplicate field `id` at line 1 column 14"},
      {R"(["x","s"])",
       "invalid length 2, expected struct ReportInput with 3 elements at line 1 column 9"},
      {R"(["x","s","d","e"])", "trailing characters at line 1 column 14"},
      {R"({"id":"x","stage":"s","details":"d"} {})", "trailing characters at line 1 column 38"},
  });
  testing::expect_io_outcomes<ReportInput>({
      {R"(["x","s","d"])", "ok"},
      {R"(["x","s"])", "invalid length 2, expected struct ReportInput with 3 elements"},
      {R"(["x","s","d","e"])", "invalid length 4, expected fewer elements in array"},
      {R"("x")", R"(invalid type: string "x", expected struct ReportInput)"},
      {R"({"id":"x","stage":"s","details":7})", "invalid type: integer `7`, expected a string"},
  });
  EXPECT_EQ(encode_report_input({.id = "i", .stage = "commit", .details = "d"}),
            R"({"id":"i","stage":"commit","details":"d"})");
  // The attachment status is written under a camel case key, after the id.
  EXPECT_EQ(encode_report_result({.id = "r", .attachment_status = "none"}),
            R"({"id":"r","attachmentStatus":"none"})");
}

}  // namespace maker_records_test
}  // namespace wendle::types
