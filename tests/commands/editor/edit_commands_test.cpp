// The edit, source, byte and icon commands as the front end calls them, against the real stand-in
// engine: which engine method each reaches and with what deadline, what each answers, and that a
// malformed id, range or icon name is refused before the engine is started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace edit_commands_test {

using nlohmann::json;

constexpr const char* kSession = "session-1";
// Each commit raises the last number, so a page commit and then a text commit give revision-1-2
// and revision-1-3. It names an artifact revision and is not accepted as the revision of a source:
// editor_source_delete_prepare refuses it beside a valid source id.
constexpr const char* kRevision = "revision-1-1";
// Sixty-four hex digits, the shape of a SHA-256. It passes the commands' own checks as a source
// id, a source revision or a library font's hash, yet matches nothing that exists, so the refusal
// comes from the lookup and not from the shape check.
const std::string kHexRevision(64, 'a');

// Builds the full gRPC path under which calls are both scripted and logged: "PageService/Preview"
// becomes "/kelvor.sidecar.v2.PageService/Preview".
std::string engine_method(std::string_view service_and_method) {
  return "/kelvor.sidecar.v2." + std::string(service_and_method);
}

using app::testing::CallResult;

bool edit_ok(const CallResult& result) { return result.answer.has_value(); }
// Empty on success, so comparing it with an expected code also fails when a command succeeds where
// it should have refused.
std::string edit_code(const CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}
// Empty both for a refusal and for an answer that holds bytes instead of JSON. json::parse throws
// on the empty text, so an answer of the wrong kind fails the test.
std::string edit_json_text(const CallResult& result) {
  const auto* text = result.answer ? std::get_if<app::JsonText>(&*result.answer) : nullptr;
  return text ? text->text : std::string();
}
// The counterpart for byte answers: a refusal or a JSON answer gives an empty string, which
// matches none of the expected contents.
std::string edit_bytes(const CallResult& result) {
  const auto* bytes = result.answer ? std::get_if<app::CommandBytes>(&*result.answer) : nullptr;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The two lengths a command may give its engine call: 120 seconds for post and 15 seconds for get,
// as expect_deadline checks them.
enum class Deadline { post, get };

// The deadline a logged call still had when it arrived: a little under its full length.
void expect_deadline(const json& call, Deadline deadline) {
  // Must come before the read below, since indexing a const json by a key it lacks is undefined. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(call.contains("deadlineMs")) << call.dump();
  const int left = call["deadlineMs"].get<int>();
  if (deadline == Deadline::post) {
    // The floor allows 20 seconds for the call to arrive and still lies far above a full get
    // deadline. A logged 119,950 passes as post, while 14,990 passes only as get.
    EXPECT_GT(left, 100'000);
    EXPECT_LE(left, wendle::test::grpc_deadline_ceiling_ms(120'000));
  } else {
    EXPECT_GT(left, 10'000);
    EXPECT_LE(left, wendle::test::grpc_deadline_ceiling_ms(15'000));
  }
}

// Adds the preparations these tests share. Scripted replies have to be in place before the
// application is first used, so a test that needs icons calls script_icons first and open_document
// after it.
class EditCommands : public CommandFixture {
 protected:
  // The engine's icon catalogue: one search page of one icon, and that icon. Before app().
  void script_icons() {
    const json item = {{"name", "mdi:home"},      {"collection", "mdi"},
                       {"collectionName", "MDI"}, {"style", "filled"},
                       {"license", "MIT"},        {"licenseUrl", "https://example.org/l"}};
    // The engine's form nests the list in an object with its own "items" and holds the next offset
    // under "case2". The command's answer is expected with both unwrapped: "items" as a plain
    // array and nextOffset as 2.
    const json page = {{"items", {{"items", {item}}}},
                       {"nextOffset", {{"case2", 2}}},
                       {"translatedTerms", json::object()},
                       {"unmappedChinese", false}};
    const json icon = {{"name", "mdi:home"}, {"collection", "mdi"},
                       {"license", "MIT"},   {"licenseUrl", "https://example.org/l"},
                       {"aspect", 1},        {"components", json::object()}};
    // The script is a fragment of a JSON object without its outer braces, which is why the two
    // methods are joined by a comma. Each has a list with a single reply, and that reply serves
    // repeated calls: the icon search test searches twice.
    script("\"" + engine_method("ResourceService/SearchIcons") +
           "\": " + json::array({{{"reply", page}}}).dump() + ", \"" +
           engine_method("ResourceService/GetIcon") +
           "\": " + json::array({{{"reply", icon}}}).dump());
  }

  // A session on a two-page document: session-1 at revision-1-1.
  void open_document() {
    // A wrong id is caught here, at the opening, instead of surfacing later as refusals of the
    // session or revision constants.
    const json opened = open_session(write_pdf("doc.pdf", 2));
    ASSERT_EQ(opened["sessionId"], kSession);
    ASSERT_EQ(opened["artifactRevisionId"], kRevision);
  }

  // A font file in the application's font library; its asset id.
  std::string add_library_font() {
    // The content need not be a real font. What matters is that file name and asset id carry the
    // same hash: <hash>.ttf on disk and font-local-<hash> as the id.
    const std::string font = "stand-in font bytes";
    const auto folder = *port.data_dir / "fonts";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its id is returned.
    std::ofstream(folder / (base::sha256_hex(font) + ".ttf")) << font;
    return "font-local-" + base::sha256_hex(font);
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a refusal
  // the caller gets a null json, on which contains() is false, so the later asserts on previewId
  // stop the test.
  json answer_json(const app::testing::CallResult& result) {
    EXPECT_TRUE(edit_ok(result)) << edit_code(result);
    return edit_ok(result) ? json::parse(edit_json_text(result)) : json();
  }
};

// Every command reaches its one engine method with the request it was given, within the deadline
// of its kind, and answers a JSON object (or the engine's own refusal, passed on unchanged).
TEST_F(EditCommands, EachCommandReachesItsEngineMethodWithItsDeadline) {
  // Comes first because the icon replies must be scripted before opening the document uses the
  // application.
  script_icons();
  const std::string font = add_library_font();
  open_document();
  // One row per call, all run in order against one engine and one session. Rows with a refusal
  // still have to reach the engine: their ids are well formed, but name a source or confirmation
  // it does not have, or ask for an undo before anything was committed.
  const struct {
    const char* command;
    json payload;
    const char* method;
    Deadline deadline;
    // Compared as a prefix: "editor_" accepts any code of that family, while
    // "editor_history_unavailable" pins the undo on an unchanged document.
    const char* refusal;  // the engine's code when it refuses this request, else empty
    // A JSON pointer into the logged request: "/command/case5/degrees" reads
    // request["command"]["case5"]["degrees"], which is 90 for the rotate row.
    const char* pointer;  // a member of the request as the engine received it
    // Not always a value from the payload: the limit of 50 and the style "all" are absent there
    // and show the defaults that get filled in.
    json sent;
  } cases[] = {
      {"editor_text_preflight",
       {{"sessionId", kSession},
        {"request",
         {{"page", 0},
          {"bbox", {0, 0, 100, 20}},
          {"text", "Hi"},
          {"fontAssetId", font},
          {"fontSize", 12}}}},
       "EditingService/Preflight",
       Deadline::post,
       "",
       "/command/text",
       "Hi"},
      {"editor_source_text_check",
       {{"sessionId", kSession},
        {"request",
         {{"expectedRevision", kRevision},
          {"operation", {{"operation", "update"}, {"targetElementId", "e"}, {"text", "x"}}}}}},
       "EditingService/CheckSource",
       Deadline::post,
       "",
       "/command/operation/text",
       "x"},
      {"editor_delete_preview",
       {{"sessionId", kSession}, {"request", {{"elementId", "element-7"}}}},
       "EditingService/PreviewDelete",
       Deadline::post,
       "",
       "/command/elementId",
       "element-7"},
      {"editor_page_preview",
       {{"sessionId", kSession},
        {"request", {{"operation", "rotate"}, {"pages", {1}}, {"degrees", 90}}}},
       "PageService/Preview",
       Deadline::post,
       "",
       "/command/case5/degrees",
       90},
      {"editor_page_history",
       {{"sessionId", kSession}, {"request", {{"action", "undo"}}}},
       "PageService/RestoreHistory",
       Deadline::post,
       "editor_history_unavailable",
       "/action",
       "undo"},
      {"editor_unknown_unicode_preview",
       {{"sessionId", kSession},
        {"request",
         {{"page", 0},
          {"sourceId", kHexRevision},
          {"revision", kRevision},
          {"text", "x"},
          {"fontAssetId", font}}}},
       "EditingService/PreviewUnicode",
       Deadline::post,
       "editor_",
       "/command/text",
       "x"},
      {"editor_sources",
       {{"sessionId", kSession}, {"page", 0}, {"offset", 0}},
       "ReadingService/ListSources",
       Deadline::get,
       "",
       "/limit",
       50},
      {"editor_source_detail",
       {{"sessionId", kSession},
        {"page", 0},
        {"sourceId", kHexRevision},
        {"revision", kHexRevision},
        {"offset", 0}},
       "ReadingService/GetSource",
       Deadline::get,
       "editor_",
       "/sourceRevision",
       kHexRevision},
      {"editor_source_delete_prepare",
       {{"sessionId", kSession},
        {"page", 0},
        {"sourceId", kHexRevision},
        {"revision", kHexRevision}},
       "EditingService/PrepareSourceDelete",
       Deadline::post,
       "editor_",
       "/sourceId",
       kHexRevision},
      {"editor_unknown_unicode_inspect",
       {{"sessionId", kSession},
        {"page", 0},
        {"sourceId", kHexRevision},
        {"revision", kHexRevision}},
       "EditingService/InspectUnicode",
       Deadline::post,
       "editor_",
       "/sourceRevision",
       kHexRevision},
      {"editor_source_delete_commit",
       {{"sessionId", kSession}, {"confirmationId", "ticket-of-the-test"}, {"confirmed", true}},
       "EditingService/CommitSourceDelete",
       Deadline::post,
       "editor_",
       "/confirmed",
       true},
      {"editor_icons",
       {{"request", json::object()}},
       "ResourceService/SearchIcons",
       Deadline::get,
       "",
       "/style",
       "all"},
      {"editor_icons",
       {{"request", {{"name", "mdi:home"}}}},
       "ResourceService/GetIcon",
       Deadline::get,
       "",
       "/name",
       "mdi:home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.payload.dump());
    // The log grows over the whole test, so the count is taken before and after; exactly one more
    // entry shows that the command neither skipped nor repeated its call.
    const auto before = engine_calls(engine_method(c.method)).size();
    const auto result = call(c.command, c.payload);
    const auto calls = engine_calls(engine_method(c.method));
    ASSERT_EQ(calls.size(), before + 1);
    expect_deadline(calls.back(), c.deadline);
    // A member missing from the request yields the null default instead of throwing, so it shows
    // up as a mismatch with the whole request printed.
    EXPECT_EQ(calls.back()["request"].value(json::json_pointer(c.pointer), json()), c.sent)
        << calls.back()["request"].dump();
    if (std::string_view(c.refusal).empty()) {
      ASSERT_TRUE(edit_ok(result)) << edit_code(result);
      EXPECT_TRUE(json::parse(edit_json_text(result)).is_object());
    } else {
      ASSERT_FALSE(edit_ok(result));
      EXPECT_TRUE(edit_code(result).starts_with(c.refusal)) << edit_code(result);
    }
  }
}

// A malformed session id, byte range, font id or icon name is refused with the command's own code
// before anything starts: the engine is never launched.
TEST_F(EditCommands, MalformedIdsRangesAndNamesAreRefusedBeforeTheEngineStarts) {
  // These bodies are shared by several rows and are not what is wrong there; the session id beside
  // them is.
  const json text_preview = {{"operations", json::array()}};
  const json commit = {{"previewId", "preview-1"}};
  // Session ids fail here for a slash, a space, a question mark, a percent sign, a dot, emptiness
  // or a length of 129. Ranges fail when start passes end, as 10 to 9 does, and for 0 to the
  // largest 64-bit value, whose inclusive length, end - start + 1, would wrap to 0.
  const struct {
    const char* command;
    json payload;
    // Compared whole, not as a prefix: each command, or group of source queries, has its own code,
    // so a check that answers with another command's code fails.
    const char* code;
  } cases[] = {
      {"editor_text_preflight",
       {{"sessionId", "a/b"},
        {"request",
         {{"page", 0},
          {"bbox", {0, 0, 1, 1}},
          {"text", ""},
          {"fontAssetId", ""},
          {"fontSize", 1}}}},
       "text_preflight_request_invalid"},
      {"editor_text_preview",
       {{"sessionId", ""}, {"request", text_preview}},
       "text_preview_request_invalid"},
      {"editor_text_commit",
       {{"sessionId", "../x"}, {"request", commit}},
       "text_commit_request_invalid"},
      {"editor_source_text_check",
       {{"sessionId", "a b"}, {"request", {{"expectedRevision", kRevision}}}},
       "source_text_check_request_invalid"},
      {"editor_delete_preview",
       {{"sessionId", "a?b"}, {"request", {{"elementId", "e"}}}},
       "delete_preview_request_invalid"},
      {"editor_page_preview",
       {{"sessionId", std::string(129, 'a')}, {"request", {{"operation", "rotate"}}}},
       "page_preview_request_invalid"},
      {"editor_page_commit",
       {{"sessionId", "a%2Fb"}, {"request", commit}},
       "page_commit_request_invalid"},
      {"editor_page_history",
       {{"sessionId", "a.b"}, {"request", {{"action", "undo"}}}},
       "page_history_request_invalid"},
      {"editor_unknown_unicode_preview",
       {{"sessionId", "a/b"},
        {"request",
         {{"page", 0}, {"sourceId", "s"}, {"revision", "r"}, {"text", ""}, {"fontAssetId", ""}}}},
       "unknown_unicode_preview_request_invalid"},
      {"editor_unknown_unicode_commit",
       {{"sessionId", "a/b"}, {"request", commit}},
       "unknown_unicode_commit_request_invalid"},
      {"editor_sources",
       {{"sessionId", "a/b"}, {"page", 0}, {"offset", 0}},
       "source_inventory_query_invalid"},
      {"editor_source_detail",
       {{"sessionId", kSession},
        {"page", 0},
        {"sourceId", "../x"},
        {"revision", kHexRevision},
        {"offset", 0}},
       "source_inventory_query_invalid"},
      {"editor_source_delete_prepare",
       {{"sessionId", kSession}, {"page", 0}, {"sourceId", kHexRevision}, {"revision", kRevision}},
       "source_inventory_query_invalid"},
      {"editor_unknown_unicode_inspect",
       {{"sessionId", "a/b"}, {"page", 0}, {"sourceId", kHexRevision}, {"revision", kHexRevision}},
       "source_inventory_query_invalid"},
      {"editor_source_delete_commit",
       {{"sessionId", "a/b"}, {"confirmationId", "t"}, {"confirmed", true}},
       "source_delete_request_invalid"},
      {"editor_pdf_range",
       {{"sessionId", kSession}, {"artifactRevisionId", kRevision}, {"start", 10}, {"end", 9}},
       "editor_pdf_range_invalid"},
      {"editor_pdf_range",
       {{"sessionId", kSession},
        {"artifactRevisionId", kRevision},
        {"start", 0},
        {"end", std::numeric_limits<std::uint64_t>::max()}},
       "editor_pdf_range_invalid"},
      {"editor_pdf_range",
       {{"sessionId", "a/b"}, {"artifactRevisionId", kRevision}, {"start", 0}, {"end", 0}},
       "editor_pdf_range_invalid"},
      {"editor_font_bytes", {{"assetId", "font-local-1234"}}, "editor_font_asset_invalid"},
      {"editor_font_bytes", {{"assetId", "../font.ttf"}}, "editor_font_asset_invalid"},
      {"editor_font_bytes", {{"assetId", "font-pdf-../x"}}, "editor_font_asset_invalid"},
      {"editor_font_bytes", {{"assetId", "font-pdf-"}}, "editor_font_asset_invalid"},
      {"editor_icons", {{"request", {{"name", "mdi home"}}}}, "icon_name_invalid"},
      {"editor_icons",
       {{"request", {{"name", "mdi/home"}, {"query", "home"}}}},
       "icon_name_invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.payload.dump());
    const auto result = call(c.command, c.payload);
    ASSERT_FALSE(edit_ok(result));
    EXPECT_EQ(edit_code(result), c.code);
  }
  // Asks for the calls of all methods, after every row has run. It proves something only because
  // this test opens no document and so makes no engine call of its own.
  EXPECT_TRUE(engine_calls().empty()) << "no call reached the engine";
}

// The search's values travel as one query member each, whatever they hold, and default to an
// empty query and prefix, the style "all" and offset 0; a named icon ignores the search values.
// The engine's answers are passed on as they came.
TEST_F(EditCommands, IconSearchValuesReachTheEngineWhole) {
  script_icons();
  // The query holds "&", "=", "+" and a space, which would split or change it if it were pasted
  // unescaped into a query string; "style=filled" inside it must not replace the style "all".
  const auto searched =
      call("editor_icons",
           {{"request", {{"query", "a&style=filled +b"}, {"prefix", "mdi"}, {"offset", 1}}}});
  ASSERT_TRUE(edit_ok(searched)) << edit_code(searched);
  const json found = answer_json(call("editor_icons", {{"request", json::object()}}));
  const auto searches = engine_calls(engine_method("ResourceService/SearchIcons"));
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(
      searches[0]["request"],
      (json{{"query", "a&style=filled +b"}, {"prefix", "mdi"}, {"style", "all"}, {"offset", 1}}));
  // Compared as a whole object: the empty prefix is present in the logged request, while the empty
  // query and offset 0 do not appear in it at all.
  EXPECT_EQ(searches[1]["request"], (json{{"prefix", ""}, {"style", "all"}}));
  ASSERT_EQ(found["items"].size(), 1u);
  EXPECT_EQ(found["items"][0]["name"], "mdi:home");
  EXPECT_EQ(found["nextOffset"], 2);

  const json icon = answer_json(
      call("editor_icons", {{"request", {{"name", "mdi:home"}, {"query", "ignored"}}}}));
  EXPECT_EQ(icon["name"], "mdi:home");
  // Only the name is sent on; the query given beside it is dropped. Together with the unchanged
  // count of two searches below, this shows that a name selects GetIcon alone.
  EXPECT_EQ(engine_calls(engine_method("ResourceService/GetIcon")).back()["request"],
            (json{{"name", "mdi:home"}}));
  EXPECT_EQ(engine_calls(engine_method("ResourceService/SearchIcons")).size(), 2u);
}

// The form of the asset id decides where the bytes come from: font-local- ids name library files,
// font-pdf- ids name programs inside an open document, and the built-in font has a fixed id.
TEST_F(EditCommands, FontBytesAreTheLibraryFileTheBuiltInFontOrADocumentsProgram) {
  const auto builtin = call("editor_font_bytes", {{"assetId", "font-noto-sans-cjk-sc"}});
  ASSERT_TRUE(edit_ok(builtin)) << edit_code(builtin);
  // "OTTO" is the tag that opens an OpenType file with CFF outlines, so the answer is the raw font
  // file and not a wrapped or encoded form.
  EXPECT_TRUE(edit_bytes(builtin).starts_with("OTTO"));
  auto calls = engine_calls(engine_method("ResourceService/ReadResource"));
  // The built-in font is read from the engine in one call, and no session has been opened for it.
  ASSERT_EQ(calls.size(), 1u);
  expect_deadline(calls[0], Deadline::get);

  // The id is well formed but no such file was put in the library, so the code must say not found,
  // distinct from the editor_font_asset_invalid that a malformed id gets.
  const auto missing = call("editor_font_bytes", {{"assetId", "font-local-" + kHexRevision}});
  ASSERT_FALSE(edit_ok(missing));
  EXPECT_TRUE(edit_code(missing).starts_with("editor_asset_not_found")) << edit_code(missing);

  // A document's font program is the engine's to find: its id reaches the engine unchanged.
  open_document();
  // Gives font-pdf-session-1.revision-1-1.4.0, so the id itself carries the session and the
  // revision. The document has no font there, and the refusal is expected; the point is the id in
  // the logged request.
  const std::string program = "font-pdf-" + std::string(kSession) + "." + kRevision + ".4.0";
  const auto not_a_font = call("editor_font_bytes", {{"assetId", program}});
  ASSERT_FALSE(edit_ok(not_a_font));
  EXPECT_TRUE(edit_code(not_a_font).starts_with("editor_asset_not_found")) << edit_code(not_a_font);
  const auto reads = engine_calls(engine_method("ResourceService/ReadResource"));
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back()["request"]["font"]["assetId"], program);
}

// Preview, commit and undo through the commands, the usage events of the text preview, and the
// bytes of each revision read back by range.
TEST_F(EditCommands, PreviewThenCommitMovesTheSessionAndItsBytesReadBackByRange) {
  // Has to run before the commands, so that the usage events they cause are kept for queued_events
  // to read below.
  start_maker_keeping_events();
  open_document();
  const json page_preview =
      answer_json(call("editor_page_preview",
                       {{"sessionId", kSession},
                        {"request", {{"operation", "rotate"}, {"pages", {1}}, {"degrees", 90}}}}));
  // Checked before the id is used, because reading a missing key of a const json is undefined.
  ASSERT_TRUE(page_preview.contains("previewId")) << page_preview.dump();
  const json page_commit = answer_json(
      call("editor_page_commit",
           {{"sessionId", kSession}, {"request", {{"previewId", page_preview["previewId"]}}}}));
  const std::string committed = page_commit.value("artifactRevisionId", "");
  EXPECT_EQ(committed, "revision-1-2");

  const json text_preview = answer_json(call(
      "editor_text_preview",
      {{"sessionId", kSession},
       {"request",
        {{"operations", {{{"operation", "update"}, {"targetElementId", "e"}, {"text", "Hi"}}}}}}}));
  ASSERT_TRUE(text_preview.contains("previewId")) << text_preview.dump();
  const json text_commit = answer_json(
      call("editor_text_commit",
           {{"sessionId", kSession}, {"request", {{"previewId", text_preview["previewId"]}}}}));
  EXPECT_EQ(text_commit["artifactRevisionId"], "revision-1-3");
  // This session id is well formed but unknown, so it passes the shape check and the preview
  // itself fails, which is what produces the failure event expected below.
  const auto stale = call("editor_text_preview", {{"sessionId", "no-such-session"},
                                                  {"request", {{"operations", json::array()}}}});
  ASSERT_FALSE(edit_ok(stale));
  // The exact list matters: one success counting the single operation, then one failure. The
  // successful page preview and both commits leave no event with this prefix.
  EXPECT_EQ(queued_events("pdf_preview_"),
            (std::vector<json>{{{"pdf_preview_succeeded", {{"operationCount", 1}}}},
                               {{"pdf_preview_failed", {{"errorCode", "unknown"}}}}}));

  // The first revision is still the original file; the range is inclusive at both ends.
  const auto head =
      call("editor_pdf_range",
           {{"sessionId", kSession}, {"artifactRevisionId", kRevision}, {"start", 0}, {"end", 4}});
  ASSERT_TRUE(edit_ok(head)) << edit_code(head);
  // Bytes 0 to 4 are five bytes, not four, which is exactly the PDF header's "%PDF-".
  EXPECT_EQ(edit_bytes(head), "%PDF-");
  const auto reads = engine_calls(engine_method("ArtifactService/ReadArtifact"));
  // Opening, previewing and committing read no artifact through this method, so the single entry
  // is the range request above.
  ASSERT_EQ(reads.size(), 1u);
  expect_deadline(reads[0], Deadline::get);
  // By now the session stands at revision-1-3; the engine must be asked for the revision the
  // caller named, not the current one.
  EXPECT_EQ(reads[0]["request"]["snapshot"]["artifactRevisionId"], kRevision);

  const auto later =
      call("editor_pdf_range",
           {{"sessionId", kSession}, {"artifactRevisionId", committed}, {"start", 1}, {"end", 1}});
  ASSERT_TRUE(edit_ok(later)) << edit_code(later);
  // Start and end both 1 give one byte, the second of "%PDF-", here from the revision the page
  // commit made.
  EXPECT_EQ(edit_bytes(later), "P");
  const auto empty_revision =
      call("editor_pdf_range",
           {{"sessionId", kSession}, {"artifactRevisionId", ""}, {"start", 0}, {"end", 0}});
  ASSERT_FALSE(edit_ok(empty_revision));
  // The range 0 to 0 is valid, so the empty revision alone causes the refusal, and it has a code
  // of its own instead of editor_pdf_range_invalid.
  EXPECT_EQ(edit_code(empty_revision), "editor_revision_invalid");

  const json undone = answer_json(
      call("editor_page_history", {{"sessionId", kSession}, {"request", {{"action", "undo"}}}}));
  // The newest commit is the text one, yet it is undone through the page history command. The two
  // commits give undo something to restore, unlike the freshly opened document in the first test.
  EXPECT_EQ(undone["restoredAction"], "unknown_replace") << undone.dump();
}

}  // namespace edit_commands_test
}  // namespace wendle::commands::test
