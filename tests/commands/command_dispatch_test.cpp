/*
 * Checks how a named call travels from the dispatcher through argument decoding to a command's
 * body and back as one answer. A hand-kept table of the commands drives the broad tests, which
 * compare it with the real command table and then call each row with an empty object and with a
 * bytes payload. Narrower tests build their own entries around small bodies, to show byte answers,
 * thrown exceptions and missed deadlines without depending on a real command. Each fixture test
 * gets a new application on a fake shell, with an empty API base address, so many expected answers
 * are the errors of that bare setup. The last test needs no application: it follows a responder
 * through its end, a move and a replacement.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "base/latch.hpp"
#include "commands/command_table.hpp"
#include "platform/default_pdf_app.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"

namespace wendle::app {
namespace {

using namespace std::string_literals;
using testing::answer_text;
using testing::bytes_payload;
using testing::call_command;
using testing::json_payload;

// Every command as the front end knows it: where it runs, whether it answers bytes, and its first
// payload argument ("" for none).
struct Known {
  // The name must match the table byte for byte, since lookups neither trim nor fold case.
  std::string_view name;
  // False covers whatever does not run on the main thread; the tests then expect the answer to
  // come from a pool thread.
  bool main_thread;
  bool bytes;
  // Arguments are decoded in order, so this is the key that a payload without members fails on.
  // With "" nothing can fail in decoding and the body itself runs, which is why such commands need
  // an expected answer in answer_without_arguments.
  std::string_view first_key;
};

// A new command needs a row here and a higher count in the table test. If it takes no arguments it
// also needs a line in answer_without_arguments, and if it answers bytes it belongs in the list of
// failing byte calls as well.
constexpr Known kKnown[] = {
    {"auth_logout", true, false, ""},
    {"auth_session", false, false, ""},
    {"auth_wechat_poll", false, false, "ticket"},
    {"auth_wechat_start", false, false, ""},
    {"default_pdf_settings", true, false, ""},
    {"default_pdf_status", false, false, ""},
    {"document_open_ack", true, false, "id"},
    {"document_open_inbox", true, false, ""},
    {"document_open_pick", false, false, ""},
    {"document_open_release", true, false, "id"},
    {"document_open_session", false, false, "id"},
    {"editor_agent_chat", false, false, "sessionId"},
    {"editor_agent_extract_cancel", false, false, "sessionId"},
    {"editor_agent_extract_export", false, false, "sessionId"},
    {"editor_agent_extract_preview", false, false, "sessionId"},
    {"editor_agent_history", false, false, "sessionId"},
    {"editor_agent_manage", false, false, "sessionId"},
    {"editor_agent_models", false, false, ""},
    {"editor_agent_open_link", false, false, "url"},
    {"editor_annotations", false, false, "sessionId"},
    {"editor_annotations_view", false, true, "sessionId"},
    {"editor_bookmark_summary", false, false, "sessionId"},
    {"editor_create_blank_session", false, false, ""},
    {"editor_delete_font", false, false, "assetId"},
    {"editor_delete_preview", false, false, "sessionId"},
    {"editor_drag_layers", false, false, "sessionId"},
    {"editor_export_image_asset", false, false, "assetId"},
    {"editor_font_bytes", false, true, "assetId"},
    {"editor_fonts", false, false, ""},
    {"editor_icons", false, false, "request"},
    {"editor_image_bytes", false, true, "assetId"},
    {"editor_import_font_file", false, false, "fontPath"},
    {"editor_import_image_file", false, false, "imagePath"},
    {"editor_import_system_font", false, false, "fontId"},
    {"editor_merge_import", false, false, "sessionId"},
    {"editor_merge_output", false, false, "sessionId"},
    {"editor_merge_remove", false, false, "sessionId"},
    {"editor_merge_thumbnail", false, false, "sessionId"},
    {"editor_optional_content", false, false, "sessionId"},
    {"editor_optional_content_pdf", false, true, "sessionId"},
    {"editor_optional_content_preview", false, false, "sessionId"},
    {"editor_optional_content_view", false, false, "sessionId"},
    {"editor_page", false, false, "sessionId"},
    {"editor_page_commit", false, false, "sessionId"},
    {"editor_page_history", false, false, "sessionId"},
    {"editor_page_output", false, false, "sessionId"},
    {"editor_page_preview", false, false, "sessionId"},
    {"editor_pages", false, false, "sessionId"},
    {"editor_pdf_range", false, true, "sessionId"},
    {"editor_preview_pdf_range", false, true, "sessionId"},
    {"editor_properties", false, false, "sessionId"},
    {"editor_save_pdf", false, false, "sessionId"},
    {"editor_save_pdf_as", false, false, "sessionId"},
    {"editor_search", false, false, "sessionId"},
    {"editor_set_font_references", false, false, "sessionId"},
    {"editor_sidecar_health", false, false, ""},
    {"editor_source_delete_commit", false, false, "sessionId"},
    {"editor_source_delete_prepare", false, false, "sessionId"},
    {"editor_source_detail", false, false, "sessionId"},
    {"editor_source_image_asset", false, false, "sessionId"},
    {"editor_source_text_check", false, false, "sessionId"},
    {"editor_sources", false, false, "sessionId"},
    {"editor_stamp_library", false, false, "sessionId"},
    {"editor_system_fonts", false, false, ""},
    {"editor_text_commit", false, false, "sessionId"},
    {"editor_text_preflight", false, false, "sessionId"},
    {"editor_text_preview", false, false, "sessionId"},
    {"editor_unknown_unicode_commit", false, false, "sessionId"},
    {"editor_unknown_unicode_inspect", false, false, "sessionId"},
    {"editor_unknown_unicode_preview", false, false, "sessionId"},
    {"editor_watermark_addition", false, false, "sessionId"},
    {"editor_watermark_command", false, false, "sessionId"},
    {"editor_word_cancel", false, false, "sessionId"},
    {"editor_word_export", false, false, "sessionId"},
    {"editor_word_start", false, false, "sessionId"},
    {"editor_word_status", false, false, "sessionId"},
    {"editor_word_style", false, false, "sessionId"},
    {"report_last", true, false, ""},
    {"report_remember", true, false, "input"},
    {"report_submit", false, false, "input"},
    {"telemetry_set_enabled", false, false, "enabled"},
    {"telemetry_settings", true, false, ""},
    {"update_check", false, false, ""},
    {"update_open_download", false, false, ""},
    {"watermark_ai_agent_grant", false, false, "sessionId"},
    {"watermark_ai_agent_grant_status", true, false, "sessionId"},
    {"watermark_ai_prepare", false, false, "sessionId"},
    {"watermark_ai_send", false, false, "sessionId"},
    {"watermark_paid_authorize", false, false, "request"},
    {"watermark_paid_options", false, false, ""},
    {"watermark_paid_status", false, false, "budgetId"},
    {"watermark_recharge_check", false, false, "orderId"},
    {"watermark_recharge_options", false, false, ""},
    {"watermark_recharge_prepare", false, false, "request"},
};

// The members are built in the order they are declared and destroyed in reverse: the environment
// is set before the application is created, and the application is gone before the shell port it
// was given and before the variable is restored.
class CommandDispatch : public ::testing::Test {
 protected:
  // Calls to the maker's API fail before anything is sent.
  testing::ScopedEnvironmentVariable api_base{"TARVO_API_BASE_URL", ""};
  testing::FakeShellPort port;
  // Held by pointer so that a test can end the application early with reset() and then look at
  // what its pool left behind.
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));

  // The payload is given as JSON text, so a test can send numbers beyond 64 bits or a payload that
  // is not an object exactly as written.
  testing::CallResult call(std::string name, std::string_view payload) {
    return call_command(*app, std::move(name), json_payload(payload));
  }

  // What a command answers when its arguments passed and no queued document is involved.
  static std::string answer_without_arguments(std::string_view name) {
    // These answers hold for both an empty object and a bytes payload, because a command without
    // arguments has no key to look up in either.
    if (name == "document_open_inbox") return R"({"requests":[],"notice":null})";
    if (name == "document_open_pick") return "null";  // the fake shell's dialog is cancelled
    if (name == "default_pdf_settings") return "error:default_settings_failed";  // none on PATH
    if (name == "report_last") return "error:report_storage_failed";             // no data folder
    if (name == "auth_logout" || name == "auth_session") return "error:auth_storage_unavailable";
    if (name == "auth_wechat_start") return "error:auth_configuration_invalid";  // the empty base
    if (name == "telemetry_settings") return "error:telemetry_storage_unavailable";  // the same
    if (name == "editor_create_blank_session" || name == "editor_sidecar_health" ||
        name == "editor_fonts" || name == "editor_system_fonts") {
      return "error:kelvor_service_onedir_missing";  // no engine beside the test program
    }
    if (name == "update_check") return "error:UPDATE_INVALID_ENDPOINT";      // the empty API base
    if (name == "editor_agent_models") return "error:agent_login_required";  // no data folder
    if (name == "update_open_download") return "error:UPDATE_NO_DOWNLOAD";
    if (name == "watermark_paid_options" || name == "watermark_recharge_options") {
      return "error:model_login_required";  // no data folder, so no token
    }
    // This answer depends on the desktop the test runs on, so it is worked out with the same
    // platform query instead of being fixed. The added quotes make it the JSON string that the
    // command answers.
    if (name == "default_pdf_status") {
      return "\"" +
             std::string(platform::default_pdf_status_text(platform::query_default_pdf_status())) +
             "\"";
    }
    // Each row of kKnown without a first key is matched above, so this default is what a newly
    // added one would be compared with until it gets its own line.
    return "error:command_unavailable";
  }
};

TEST_F(CommandDispatch, TheTableHoldsExactlyTheKnownCommands) {
  std::set<std::string_view> table;
  // Collected from the table itself, independently of kKnown, so that the comparison at the end
  // also finds commands that the table has and the list lacks.
  for (const auto& entry : commands::command_table()) table.insert(entry.name);
  std::set<std::string_view> known;
  for (const auto& command : kKnown) {
    known.insert(command.name);
    // The lookup is tested apart from the table's contents: it must find an entry, and the entry
    // must carry the name asked for, so landing on a neighbour fails too.
    const CommandEntry* entry = commands::find_command(command.name);
    ASSERT_NE(entry, nullptr) << command.name;
    EXPECT_EQ(entry->name, command.name);
    // Only main thread or not is compared; a row does not tell a plain task from a page read.
    EXPECT_EQ(entry->runs == Runs::main_thread, command.main_thread) << command.name;
    EXPECT_EQ(entry->answers == Answers::bytes, command.bytes) << command.name;
  }
  // Equality of the sets fails in both directions, for a command missing from the table and for
  // one missing from the list.
  EXPECT_EQ(table, known);
  // A set drops repeated names, so the count also fails if one row of kKnown is a copy of another.
  EXPECT_EQ(known.size(), 94u);
}

TEST_F(CommandDispatch, AnyOtherNameIsNotFoundWithTheNameAsSent) {
  // Near misses of real names: wrong case, a space at either end, one letter too many or too few,
  // and lengths just outside the range of 11 to 31 bytes that the real names span. The last is
  // "editor_page" and a zero byte, 12 bytes in all; a comparison that stopped at the zero byte
  // would wrongly find the command.
  const std::string unknown[] = {
      "Editor_page",
      "editor_page ",
      "editor_pagess",
      "editor_text_previe",
      "EDITOR_PAGES",
      " editor_page",
      "editor_pag",          // 10 bytes: shorter than every name
      std::string(32, 'e'),  // longer than every name
      "",
      "editor_page\0"s.substr(0, 12),
  };
  for (const auto& name : unknown) {
    auto result = call(name, "{}");
    EXPECT_FALSE(result.known) << name;
    // The name is joined as a std::string, so the zero byte in the last case has to come back in
    // the message as well.
    EXPECT_EQ(answer_text(result.answer), "error:Command " + name + " not found");
    // An unknown name has no entry to say where it runs, so it is answered inside the dispatching
    // call and never waits for the pool.
    EXPECT_TRUE(result.before_dispatch_returned);
  }
}

// A refusal quotes outside text back, but never megabytes of it: a caller could otherwise make
// every layer copy its payload into error texts.
TEST_F(CommandDispatch, ARefusalQuotesOnlyTheFirstBytesOfOutsideText) {
  // 50 MiB, so copying the whole name into the message would show at once in the exact comparison
  // below.
  const std::string huge_name(50 * 1024 * 1024, 'x');
  const auto unknown = call(huge_name, "{}");
  const std::string not_found = answer_text(unknown.answer);
  // The quote keeps 256 bytes of the name, and the ellipsis marks that something was cut.
  EXPECT_EQ(not_found, "error:Command " + std::string(256, 'x') + "\u2026 not found");

  // A string argument of the wrong kind and an unknown key of a record argument are quoted the
  // same way.
  const std::string huge_value(1024 * 1024, 'v');
  // The offset should be an integer. A type error quotes the string it found, which here is 1 MiB
  // long.
  const auto wrong_type =
      call("editor_sources", R"({"sessionId":"s","page":0,"offset":")" + huge_value + R"("})");
  // The limit leaves ample room for the fixed wording around 256 quoted bytes but none for the
  // value itself.
  EXPECT_LT(answer_text(wrong_type.answer).size(), 1024u);
  // The closing quote directly after the ellipsis shows that the cut is made inside the quoted
  // value and not at the end of the finished message.
  EXPECT_NE(answer_text(wrong_type.answer).find(std::string(256, 'v') + "\u2026\""),
            std::string::npos);
  // Members of a record argument are checked strictly, unlike those of the payload itself, where
  // unknown ones are ignored. The refused key is quoted in backticks and cut by the same rule.
  const auto unknown_key =
      call("editor_icons", R"({"request":{")" + std::string(1024 * 1024, 'k') + R"(":1}})");
  EXPECT_LT(answer_text(unknown_key.answer).size(), 1024u);
  EXPECT_NE(
      answer_text(unknown_key.answer).find("unknown field `" + std::string(256, 'k') + "\u2026`"),
      std::string::npos)
      << answer_text(unknown_key.answer);
}

TEST_F(CommandDispatch, MainThreadCommandsAnswerInsideTheCallAndTasksFromThePool) {
  // No desktop settings program may start from this test.
  testing::ScopedEnvironmentVariable path("PATH", "/nonexistent");
  for (const auto& command : kKnown) {
    // An empty object makes a command with arguments fail at its first key, while one without
    // arguments runs its body, so each row gives an answer without a session.
    auto result = call(std::string(command.name), "{}");
    ASSERT_TRUE(result.known) << command.name;
    EXPECT_EQ(result.answers, 1) << command.name;
    // Where the answer comes from matters for argument errors too: a task that lacks its first key
    // is still answered from the pool, and a main-thread command before dispatch returns.
    if (command.main_thread) {
      EXPECT_EQ(result.thread, std::this_thread::get_id()) << command.name;
      EXPECT_TRUE(result.before_dispatch_returned) << command.name;
    } else {
      EXPECT_TRUE(result.on_pool_thread) << command.name;
    }
    // For document_open_ack, whose first key is id, this gives "error:invalid args `id` for
    // command `document_open_ack`: command document_open_ack missing required key id".
    const std::string expected =
        command.first_key.empty()
            ? answer_without_arguments(command.name)
            : "error:invalid args `" + std::string(command.first_key) + "` for command `" +
                  std::string(command.name) + "`: command " + std::string(command.name) +
                  " missing required key " + std::string(command.first_key);
    EXPECT_EQ(answer_text(result.answer), expected);
  }
}

TEST_F(CommandDispatch, ABytesPayloadFailsAtTheFirstArgumentAndNoArgumentsRunNormally) {
  for (const auto& command : kKnown) {
    // A bytes payload has no members at all, so the first argument must be refused with a wording
    // of its own, different from that for a key missing from an object.
    auto result = call_command(*app, std::string(command.name), bytes_payload());
    const std::string expected =
        command.first_key.empty()
            ? answer_without_arguments(command.name)
            : "error:invalid args `" + std::string(command.first_key) + "` for command `" +
                  std::string(command.name) + "`: command " + std::string(command.name) +
                  " expected a value for key " + std::string(command.first_key) +
                  " but the IPC call used a bytes payload";
    EXPECT_EQ(answer_text(result.answer), expected);
  }
}

TEST_F(CommandDispatch, ArgumentsFollowTheirTypes) {
  // A call as the front end would send it and the text that answer_text must give for it.
  struct Case {
    const char* command;
    const char* payload;
    const char* answer;
  };
  // A case whose arguments are accepted ends in an answer from the body, such as
  // kelvor_service_onedir_missing, agent_model_unavailable or null, so those answers mean that
  // decoding passed. The number cases sit on the edges of their types: 4294967295 is the largest
  // 32-bit page and one more is refused, 9223372036854775808 is one above the largest signed
  // 64-bit value, and 18446744073709551615 is the largest unsigned one.
  const Case cases[] = {
      // Lists of unsigned integers refuse a negative element.
      {"editor_pages", R"({"sessionId":"s","pages":[1,-2]})",
       "error:invalid args `pages` for command `editor_pages`: invalid value: integer `-2`, "
       "expected usize"},
      // An optional argument may be absent or null; a required one may not be absent.
      {"editor_sources", R"({"sessionId":"s","page":0,"offset":0})",
       "error:kelvor_service_onedir_missing"},
      {"editor_sources", R"({"sessionId":"s","page":0,"offset":0,"revision":null})",
       "error:kelvor_service_onedir_missing"},
      {"editor_sources", R"({"sessionId":"s","page":0,"revision":"r"})",
       "error:invalid args `offset` for command `editor_sources`: command editor_sources missing "
       "required key offset"},
      {"editor_sources", R"({"sessionId":"s","page":0,"offset":0,"revision":5})",
       "error:invalid args `revision` for command `editor_sources`: invalid type: integer `5`, "
       "expected a string"},
      // Arguments are taken in order: the first failure is the one reported.
      {"editor_sources", R"({"sessionId":1,"page":-1})",
       "error:invalid args `sessionId` for command `editor_sources`: invalid type: integer `1`, "
       "expected a string"},
      // Signed integers take negatives, within 64 bits.
      {"editor_agent_chat", R"({"sessionId":"s","question":"q","configId":-1,"history":[]})",
       "error:agent_model_unavailable"},
      {"editor_agent_chat",
       R"({"sessionId":"s","question":"q","configId":9223372036854775808,"history":[]})",
       "error:invalid args `configId` for command `editor_agent_chat`: invalid value: integer "
       "`9223372036854775808`, "
       "expected i64"},
      {"editor_agent_chat", R"({"sessionId":"s","question":"q","configId":1,"history":{}})",
       "error:invalid args `history` for command `editor_agent_chat`: invalid type: map, expected "
       "a sequence"},
      // Optional 32-bit page.
      {"editor_annotations", R"({"sessionId":"s","expectedRevision":"r","page":4294967295})",
       "error:kelvor_service_onedir_missing"},
      {"editor_annotations", R"({"sessionId":"s","expectedRevision":"r","page":4294967296})",
       "error:invalid args `page` for command `editor_annotations`: invalid value: integer "
       "`4294967296`, expected u32"},
      // Unsigned integers refuse fractions; unknown members are ignored.
      {"editor_page", R"({"sessionId":"s","page":1.5})",
       "error:invalid args `page` for command `editor_page`: invalid type: floating point `1.5`, "
       "expected usize"},
      {"editor_page", R"({"sessionId":"s","page":3,"requestId":"x"})",
       "error:kelvor_service_onedir_missing"},
      {"editor_merge_import", R"({"sessionId":"s","pdfPaths":["a.pdf"],"reset":"yes"})",
       "error:invalid args `reset` for command `editor_merge_import`: invalid type: string "
       "\"yes\", expected a "
       "boolean"},
      {"editor_annotations_view", R"({"sessionId":"s","expectedRevision":"r","hiddenIds":[1]})",
       "error:invalid args `hiddenIds` for command `editor_annotations_view`: invalid type: "
       "integer `1`, expected a "
       "string"},
      // The delivery counter spans 64 bits.
      {"document_open_ack", R"({"id":"x","delivery":18446744073709551615})", "null"},
      {"document_open_ack", R"({"id":"x","delivery":-1})",
       "error:invalid args `delivery` for command `document_open_ack`: invalid value: integer "
       "`-1`, expected u64"},
      // A payload that is not an object has no members.
      {"editor_page", "[1]",
       "error:invalid args `sessionId` for command `editor_page`: command editor_page missing "
       "required key sessionId"},
  };
  // The command and payload are printed on failure because several cases share a command and
  // differ only in one value.
  for (const auto& c : cases) {
    EXPECT_EQ(answer_text(call(c.command, c.payload).answer), c.answer)
        << c.command << " " << c.payload;
  }
}

TEST_F(CommandDispatch, AFailedByteCommandAnswersATextNotBytes) {
  // The same six commands that kKnown marks as answering bytes, each with its required arguments.
  const std::pair<const char*, const char*> calls[] = {
      {"editor_pdf_range", R"({"sessionId":"s","artifactRevisionId":"r","start":0,"end":10})"},
      {"editor_preview_pdf_range", R"({"sessionId":"s","previewId":"p","start":0,"end":10})"},
      {"editor_font_bytes", R"({"assetId":"a"})"},
      {"editor_image_bytes", R"({"assetId":"a"})"},
      {"editor_optional_content_pdf", R"({"sessionId":"s","revision":"r","viewRevision":"v"})"},
      {"editor_annotations_view", R"({"sessionId":"s","expectedRevision":"r"})"},
  };
  // Whatever each fails with (no engine beside the test program, or a malformed id), it is text.
  for (const auto& [name, payload] : calls) {
    // answer_text renders bytes as "bytes:" and their count, so the "error:" prefix shows that a
    // failure did not come back as a byte body.
    EXPECT_TRUE(answer_text(call(name, payload).answer).starts_with("error:")) << name;
  }
}

// A byte body answers raw bytes only on success, whatever it returns otherwise.
BytesResult first_bytes(Application&, std::uint64_t count) {
  // Zero stands in for any failure of a byte body; the code given here must reach the caller as
  // text.
  if (count == 0) return base::fail("editor_range_empty");
  // The parentheses matter: they ask for count copies of the byte, where braces would list two
  // elements.
  return CommandBytes(count, 0x25);
}

TEST_F(CommandDispatch, AByteBodyAnswersBytesOnSuccessAndItsCodeOnFailure) {
  // The argument list is matched to the body's parameters after the application, so "count" is
  // decoded as an unsigned integer and passed as its second parameter. States<> is empty because
  // the body needs nothing more from the application.
  constexpr CommandEntry entry = command<"editor_test_bytes", Runs::task, Answers::bytes,
                                         &first_bytes, States<>, Arg<"count", codec::Unsigned>>();
  auto run = [&](std::string_view payload) {
    // The starting value is a failure that no body gives, so a call that never answers shows up as
    // a wrong text.
    CommandAnswer answer = base::fail("(no answer)");
    Invocation call{"editor_test_bytes", json_payload(payload),
                    Responder([&](CommandAnswer a) { answer = a; })};
    // The entry is run directly, past the dispatcher, so Runs::task has no effect here and the
    // answer must have arrived by the time this returns.
    entry.run(*app, call);
    return answer_text(answer);
  };
  EXPECT_EQ(run(R"({"count":3})"), "bytes:3");
  EXPECT_EQ(run(R"({"count":0})"), "error:editor_range_empty");
}

// Throws when asked to, as a body with a fault would; answers null otherwise.
JsonResult fails_by_throwing(Application&, bool fail) {
  // The exception leaves the body without a result, so the answer has to come from the code that
  // called it.
  if (fail) throw std::runtime_error("broken body");
  return json_null();
}

TEST_F(CommandDispatch, ABodyThatThrowsIsAnsweredOnceWithCommandFailedAndTheNextCallWorks) {
  // The two entries differ only in where they run. The exception has to be caught on both paths:
  // from the pool it would otherwise escape on a worker thread, and on the main thread into the
  // caller of dispatch.
  static constexpr CommandEntry kOnPool =
      command<"editor_test_throws", Runs::task, Answers::json, &fails_by_throwing, States<>,
              Arg<"fail", codec::Boolean>>();
  static constexpr CommandEntry kOnMain =
      command<"editor_test_throws", Runs::main_thread, Answers::json, &fails_by_throwing, States<>,
              Arg<"fail", codec::Boolean>>();
  for (const CommandEntry* entry : {&kOnPool, &kOnMain}) {
    auto thrown = testing::call_entry(*app, *entry, json_payload(R"({"fail":true})"));
    EXPECT_EQ(answer_text(thrown.answer), "error:command_failed");
    // A fault must not lose the answer, which would leave the caller waiting, nor give a second
    // one.
    EXPECT_EQ(thrown.answers, 1);
    EXPECT_EQ(thrown.on_pool_thread, entry->runs == Runs::task);
    // The same entry is called again without the fault, to show that the exception did no lasting
    // harm to the place it ran in.
    EXPECT_EQ(
        answer_text(testing::call_entry(*app, *entry, json_payload(R"({"fail":false})")).answer),
        "null");
  }
}

// The body of a page read that the test lets end when it chooses.
base::Latch<>& slow_read_release() {
  // The body is a template argument of the entry and cannot capture anything, so the latch it
  // shares with the test has to be static.
  static base::Latch<> release;
  return release;
}

JsonResult slow_read(Application&) {
  (void)slow_read_release().wait_for(std::chrono::seconds(10));
  // A recognisable answer: if it were let through after the deadline, "late" would appear in the
  // list that the test compares.
  return JsonText{R"("late")"};
}

// A page read counts its deadline from when it was asked: a body that runs past it is answered
// for once the deadline and the grace have passed, and its own answer, when it comes, is dropped.
TEST_F(CommandDispatch, APageReadPastItsDeadlineIsAnsweredOnceAtItsDeadlinePlusTheGrace) {
  // The deadline is one second, while the body would wait up to ten for its release. Static
  // storage keeps the entry independent of when the late body ends.
  static constexpr CommandEntry kSlowRead = within_deadline(
      std::chrono::seconds(1),
      command<"editor_test_slow_read", Runs::page_read, Answers::json, &slow_read, States<>>());
  // The answer arrives on another thread while the test waits, so the list it is written to needs
  // a lock.
  std::mutex mutex;
  std::vector<std::string> answers;
  base::Latch<> answered;
  // Taken before the dispatch, because the deadline counts from the moment of asking and includes
  // any time spent waiting in the pool.
  const auto asked = std::chrono::steady_clock::now();
  // The callback holds references to the locals above, so the application must be ended before
  // they go out of scope.
  Invocation call{"editor_test_slow_read", json_payload("{}"), Responder([&](CommandAnswer a) {
                    std::lock_guard lock(mutex);
                    answers.push_back(answer_text(a));
                    answered.set();
                  })};
  dispatch_command_entry(*app, kSlowRead, call);
  ASSERT_TRUE(answered.wait_for(std::chrono::seconds(10)));
  const auto took = std::chrono::steady_clock::now() - asked;
  // One second of deadline and two of grace make three. The upper bound allows two more for a slow
  // machine and stays well below the ten seconds of the body's own wait, so the answer cannot be
  // the body's.
  EXPECT_GE(took, std::chrono::seconds(3));
  EXPECT_LT(took, std::chrono::seconds(5));

  // The body answers after the answer given for it; the pool's end waits for it.
  slow_read_release().set();
  // Ending the application waits for the body, so its late answer has been offered by now and no
  // other thread can touch the list, which is then read without the lock.
  app.reset();
  // Exactly one entry: the cancellation given at the deadline, with the late answer dropped.
  EXPECT_EQ(answers, std::vector<std::string>{"error:sidecar_subscription_cancelled"});
}

TEST(Responder, AnswersACallItStillHoldsWithCommandFailedWhenItEndsOrIsReplaced) {
  std::vector<std::string> heard;
  // The tag is captured by value because the responder outlives the parameter; the list is
  // captured by reference so that all responders write into one, in the order they answer.
  auto responder = [&](std::string tag) {
    return Responder(
        [&heard, tag](CommandAnswer answer) { heard.push_back(tag + " " + answer_text(answer)); });
  };
  { Responder dropped = responder("dropped"); }
  {
    Responder answered = responder("answered");
    // Once answered, the responder no longer holds the call, so the end of this block must add
    // nothing.
    answered.answer(json_null());
  }
  {
    Responder moved = responder("moved");
    // Locals end in reverse order, so the taker answers first, and the responder it was moved from
    // then ends without a word.
    Responder taker(std::move(moved));  // only the one that holds the call answers it
  }
  {
    Responder replaced = responder("replaced");
    // The assignment first has to answer the call it gives up, or that caller would wait for ever.
    // The new one is answered when the block ends.
    replaced = responder("replacement");
  }
  // Five answers for five calls. The order is checked too: "replaced" is heard at the assignment,
  // before "replacement" at the end of the block.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"dropped error:command_failed", "answered null",
                                      "moved error:command_failed", "replaced error:command_failed",
                                      "replacement error:command_failed"}));
}

}  // namespace
}  // namespace wendle::app
