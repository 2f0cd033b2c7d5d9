// The page reading commands as the front end calls them, against the real stand-in engine: what
// each sends and answers, and the limits and ids refused before the engine is started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace page_reading_commands_test {

using nlohmann::json;

// Runs the page, batch, search and properties commands through the fixture and judges them two
// ways: by the JSON or error code that comes back, and by the request the engine logged. Tests
// that expect a request to arrive open a document first, which makes the two fixed ids below
// valid. The tests of refused arguments open none, so an empty engine log shows that the command
// stopped before reaching the engine.
constexpr const char* kSession = "session-1";
constexpr const char* kRevision = "revision-1-1";

// An answered call gives an empty string, so comparing with an expected code also fails when a
// command accepts what it should refuse.
std::string reading_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// EXPECT_TRUE records a failure but does not stop, so the early return is what keeps the missing
// answer from being dereferenced. The caller then gets a null value.
json reading_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << reading_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

// The time a logged call still had when it arrived: a little under the command's deadline.
void expect_reading_deadline(const json& call, int seconds) {
  // An entry without a deadline counts as 0 and fails the lower bound. For 15 seconds the
  // remaining time must be above 10,000 ms and no more than the ceiling worked out for 15,000 ms.
  const int left = call.value("deadlineMs", 0);
  EXPECT_GT(left, (seconds - 5) * 1000) << call.dump().substr(0, 200);
  EXPECT_LE(left, wendle::test::grpc_deadline_ceiling_ms(seconds * 1000))
      << call.dump().substr(0, 200);
}

// Cycles through the document's pages from 0: five entries over two pages give 0, 1, 0, 1, 0. A
// list can so be longer than the document and still name only existing pages, which leaves its
// length as the one thing a limit can object to.
json page_list(int count, int pages_in_document) {
  json pages = json::array();
  for (int i = 0; i < count; ++i) pages.push_back(i % pages_in_document);
  return pages;
}

// `count` Chinese characters: three bytes each.
std::string chinese(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xe4\xb8\xad";
  return text;
}

class PageReadingCommands : public CommandFixture {
 protected:
  // The ASSERT macros need a void function and leave only this one. The checks tie the fixed ids
  // to what opening really returned, so a change in numbering shows up here first.
  void open_document() {
    const json opened = open_session(write_pdf("doc.pdf", 2));
    ASSERT_EQ(opened["sessionId"], kSession);
    ASSERT_EQ(opened["artifactRevisionId"], kRevision);
  }

  // Gives the newest logged call of the method, so a test has to look at it before it calls the
  // same command again.
  json last_call(const std::string& method) {
    const auto calls = engine_calls("/kelvor.sidecar.v2.ReadingService/" + method);
    EXPECT_FALSE(calls.empty()) << method;
    return calls.empty() ? json() : calls.back();
  }
  json last_request(const std::string& method) { return last_call(method)["request"]; }
};

TEST_F(PageReadingCommands, PagesAreReadOneOrABatchAtATime) {
  open_document();
  // Pages count from 0: page 1 is the last of this two-page document, and page 2, asked for at the
  // end, is the first one outside it.
  const json page = reading_json(call("editor_page", {{"sessionId", kSession}, {"page", 1}}));
  EXPECT_EQ(page["revision"], kRevision);
  EXPECT_EQ(last_request("GetPage")["page"], 1);
  expect_reading_deadline(last_call("GetPage"), 15);

  // Order and repeats are kept; 32 pages is the largest batch.
  const json batch = page_list(32, 2);
  EXPECT_TRUE(call("editor_pages", {{"sessionId", kSession}, {"pages", batch}}).answer);
  EXPECT_EQ(last_request("GetPages")["pages"], batch);
  // A batch gets 120 seconds where a single page gets 15, so more than 115,000 ms must be left
  // here.
  expect_reading_deadline(last_call("GetPages"), 120);

  // The engine's refusal passes unchanged.
  EXPECT_EQ(reading_code(call("editor_page", {{"sessionId", kSession}, {"page", 2}})),
            "editor_page_out_of_range:field=page");
}

TEST_F(PageReadingCommands, APageModelCarriesTheTextUnitsTheEngineFinds) {
  // The stream in the next statement is a temporary, so the file is flushed and closed when that
  // statement ends, before the session opens it.
  const auto path = dir.path() / "text.pdf";
  std::ofstream(path, std::ios::binary)
      << editor::test_pdf::make_text_pdf("BT /F1 10 Tf 20 250 Td (Hello) Tj ET");
  ASSERT_EQ(open_session(path)["sessionId"], kSession);
  const json page = reading_json(call("editor_page", {{"sessionId", kSession}, {"page", 0}}));
  EXPECT_EQ(page["page"]["width"], 200);
  EXPECT_EQ(page["page"]["height"], 300);
  const json& units = page["page"]["editable_text_units"];
  // Stops the test on a wrong count, because indexing a constant array past its end is undefined.
  ASSERT_EQ(units.size(), 1u) << page.dump();
  EXPECT_EQ(units[0]["text"], "Hello");
  EXPECT_EQ(units[0]["font_name"], "Helvetica");
  // The text is placed at y = 250 measured from the bottom, while the model measures from the top:
  // 300 - 250 = 50.
  EXPECT_EQ(units[0]["origin"], json::array({20, 50}));
  EXPECT_EQ(units[0]["bbox"]["x0"], 20);
  EXPECT_EQ(units[0]["unit_id"].get<std::string>().size(), 64u);
}

TEST_F(PageReadingCommands, ASearchSendsItsQueryUntrimmedAndAMissingRevisionAsNone) {
  open_document();
  EXPECT_TRUE(
      call("editor_search", {{"sessionId", kSession}, {"pages", {0, 1}}, {"query", "  needle "}})
          .answer);
  EXPECT_EQ(last_request("Search")["query"], "  needle ");
  expect_reading_deadline(last_call("Search"), 120);
  EXPECT_EQ(last_request("Search")["snapshot"]["artifactRevisionId"], kRevision)
      << "without a revision the router picks the session's own";

  // 200 characters of 3 bytes each, and 8 pages, are within the limits.
  const json result = reading_json(call("editor_search", {{"sessionId", kSession},
                                                          {"pages", page_list(8, 2)},
                                                          {"query", chinese(200)},
                                                          {"revision", kRevision}}));
  EXPECT_EQ(result["revision"], kRevision);
  // The query takes 600 bytes, so a limit of 200 counted in bytes would have refused it. Getting
  // it back whole also rules out truncation.
  EXPECT_EQ(last_request("Search")["query"], chinese(200));
  EXPECT_EQ(last_request("Search")["pages"].size(), 8u);
}

TEST_F(PageReadingCommands, RequestsOutOfTheirLimitsAreRefusedBeforeTheEngineStarts) {
  struct Case {
    std::string command;
    json payload;
    std::string code;
  };
  // All search refusals share one code, so each case carries a single fault; a second one would
  // hide which rule refused it.
  auto search = [](std::string session, json pages, std::string query) {
    return Case{"editor_search",
                {{"sessionId", session}, {"pages", pages}, {"query", query}},
                "editor_search_request_invalid"};
  };
  // Unit and revision ids made only of dots are refused, although a dot inside an id such as
  // "text:1.2" is accepted in a later test.
  auto properties = [](std::string session, std::string unit, std::string revision) {
    return Case{"editor_properties",
                {{"sessionId", session}, {"page", 0}, {"unitId", unit}, {"revision", revision}},
                "editor_properties_invalid"};
  };
  // Several cases sit one step past a limit: 33 pages in a batch, 9 pages in a search, 201
  // characters in a query. The padded query has 1 + 199 + 2 = 202 characters and would fit if it
  // were trimmed first.
  const std::vector<Case> cases = {
      {"editor_page", {{"sessionId", "../x"}, {"page", 0}}, "editor_page_request_invalid"},
      {"editor_page", {{"sessionId", ""}, {"page", 0}}, "editor_page_request_invalid"},
      {"editor_pages",
       {{"sessionId", kSession}, {"pages", json::array()}},
       "editor_pages_request_invalid"},
      {"editor_pages",
       {{"sessionId", kSession}, {"pages", page_list(33, 2)}},
       "editor_pages_request_invalid"},
      {"editor_pages", {{"sessionId", "a/b"}, {"pages", {0}}}, "editor_pages_request_invalid"},
      {"editor_pages", {{"sessionId", "a?b"}, {"pages", {0}}}, "editor_pages_request_invalid"},
      search(kSession, page_list(9, 2), "x"),
      search(kSession, json::array(), "x"),
      search(kSession, {0}, ""),
      search(kSession, {0}, "   "),
      search(kSession, {0}, "\xe3\x80\x80\t\n"),  // ideographic space, tab, line feed
      search(kSession, {0}, chinese(201)),
      search(kSession, {0}, " " + chinese(199) + "  "),  // counted before trimming
      search("a.b", {0}, "x"),
      search("a/b", {0}, "x"),
      search("", {0}, "x"),
      properties(kSession, "unit/1", kRevision),
      properties(kSession, "unit-1", "r&x=1"),
      properties(kSession, "", kRevision),
      properties(kSession, "unit-1", ""),
      properties(kSession, ".", kRevision),
      properties(kSession, "..", kRevision),
      properties(kSession, "unit-1", "..."),
      properties(kSession, "unit 1", kRevision),
      properties("a/b", "unit-1", kRevision),
  };
  // EXPECT lets the loop go on after a failure, so one run reports each wrong case with its
  // payload.
  for (const auto& c : cases) {
    EXPECT_EQ(reading_code(call(c.command, c.payload)), c.code) << c.payload.dump();
  }
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";
}

TEST_F(PageReadingCommands, PropertiesTakeIdsWithDotsAndColons) {
  open_document();
  auto result =
      call("editor_properties",
           {{"sessionId", kSession}, {"page", 1}, {"unitId", "text:1.2"}, {"revision", kRevision}});
  EXPECT_TRUE(result.answer) << reading_code(result);
  expect_reading_deadline(last_call("GetProperties"), 15);
  // The caller's revision travels inside the snapshot, while the page and unit id stand at the top
  // level of the request.
  const json request = last_request("GetProperties");
  EXPECT_EQ(request["unitId"], "text:1.2");
  EXPECT_EQ(request["page"], 1);
  EXPECT_EQ(request["snapshot"]["artifactRevisionId"], kRevision);
}

TEST_F(PageReadingCommands, ArgumentsOfTheWrongKindFailIntakeAndStartNothing) {
  // A negative, a fractional and a textual page, then a missing session id. They fail while the
  // arguments are read, so the code starts with "invalid args" instead of being the command's own
  // "editor_page_request_invalid".
  const std::vector<json> payloads = {
      {{"sessionId", kSession}, {"page", -1}},
      {{"sessionId", kSession}, {"page", 1.5}},
      {{"sessionId", kSession}, {"page", "3"}},
      {{"page", 0}},
  };
  for (const json& payload : payloads) {
    auto result = call("editor_page", payload);
    ASSERT_FALSE(result.answer) << payload.dump();
    EXPECT_TRUE(result.answer.error().code.starts_with("invalid args"))
        << result.answer.error().code;
  }
  // Properties need a revision, unlike a search, which may leave it out; the error has to name the
  // missing argument.
  auto no_revision =
      call("editor_properties", {{"sessionId", kSession}, {"page", 0}, {"unitId", "u"}});
  ASSERT_FALSE(no_revision.answer);
  EXPECT_NE(no_revision.answer.error().code.find("`revision`"), std::string::npos)
      << no_revision.answer.error().code;
  EXPECT_TRUE(engine_calls().empty());
}

}  // namespace page_reading_commands_test
}  // namespace wendle::commands::test
