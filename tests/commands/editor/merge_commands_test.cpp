// The merge dialog's commands through the dispatcher against the real stand-in engine and maker:
// sources imported, pages of them merged into one file, a source dropped, a page's picture; the
// checks made before anything is sent, and what a refused merge leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"
#include "tests/support/file_modes.hpp"

namespace wendle::commands::test {
namespace merge_commands_test {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs the merge commands as the dialog does: open a document, import other PDFs as sources, merge
// chosen pages into a target file, then ask for thumbnails or drop a source. The import, merge and
// thumbnail helpers build the payloads, merge_json and merge_code take the results apart, and
// engine_calls() shows what was really sent. Where a test needs replies a well-behaved engine
// would not give, it sets them with script() before the document is opened. Files on disk are
// checked as well, because a refused merge must leave the old target as it was.
constexpr const char* kSession = "session-1";
// These method paths serve both as filters for the engine's call log and as keys in its scripts,
// so they must match the service names exactly.
constexpr const char* kImport = "/kelvor.sidecar.v2.PageService/ImportMergeSources";
constexpr const char* kPrepareMerge = "/kelvor.sidecar.v2.PageService/PrepareMerge";
constexpr const char* kRemove = "/kelvor.sidecar.v2.PageService/RemoveMergeSource";
constexpr const char* kReadResource = "/kelvor.sidecar.v2.ResourceService/ReadResource";

// The error's code without the detail the engine may add behind a ":".
std::string merge_code(const app::testing::CallResult& result) {
  // Empty for a success. Without a ":" find gives npos, and substr then returns the whole code;
  // "some_code:field=x" would give "some_code".
  if (result.answer) return {};
  const std::string& code = result.answer.error().code;
  return code.substr(0, code.find(':'));
}

// A refused call is recorded as a failure and gives null. The remove command also answers null
// when it succeeds, so there only the recorded failure tells the two apart.
json merge_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << merge_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which fails the
// comparisons made with it.
std::string merge_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Looks at the direct entries of the folder only, so it finds a leftover that was written beside
// the target.
bool merge_folder_holds_temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".tmp") return true;
  }
  return false;
}

// The members of `script` without their braces, as CommandFixture::script takes them.
std::string merge_script(const json& script) {
  // Works for an object only: {"a":1} becomes "a":1. An array would lose its brackets in the same
  // way and give a broken script.
  const std::string text = script.dump();
  return text.substr(1, text.size() - 2);
}

class MergeCommands : public CommandFixture {
 protected:
  // Signing in comes first, since these commands answer auth_required without it. A failed
  // ASSERT_EQ leaves this helper but not the calling test.
  void open_document(int pages) {
    sign_in();
    const json opened = open_session(write_pdf("doc.pdf", pages));
    ASSERT_EQ(opened["sessionId"], kSession);
  }

  // The paths pass through a vector, so an empty list is sent as [] and not as null, which the
  // check for an empty import needs.
  app::testing::CallResult import(const std::vector<std::string>& paths, bool reset = true) {
    return call("editor_merge_import",
                {{"sessionId", kSession}, {"pdfPaths", paths}, {"reset", reset}});
  }

  // Each entry of `pages` names a source and a page counted from 1. The source is "current" for
  // the open document, or an id that an import gave out.
  app::testing::CallResult merge(const json& pages, const fs::path& target) {
    return call("editor_merge_output", {{"sessionId", kSession},
                                        {"request", {{"pages", pages}}},
                                        {"outputPath", target.string()}});
  }

  app::testing::CallResult thumbnail(const std::string& source_id, std::uint64_t page) {
    return call("editor_merge_thumbnail",
                {{"sessionId", kSession}, {"sourceId", source_id}, {"page", page}});
  }
};

// Goes through the whole life of a source: imported, merged, shown as a picture, removed, and then
// no longer found.
TEST_F(MergeCommands, ImportThenMergeWritesOneFileOverTheOldOne) {
  open_document(3);
  const fs::path other = write_pdf("other.pdf", 2);
  const json imported = merge_json(import({other.string()}));
  ASSERT_EQ(imported["sources"].size(), 1u) << imported.dump();
  EXPECT_EQ(imported["sources"][0]["name"], "other.pdf");
  EXPECT_EQ(imported["sources"][0]["pageCount"], 2);
  EXPECT_EQ(imported["skippedDuplicates"], json::array());
  const std::string source = imported["sources"][0]["sourceId"];

  const fs::path target = dir.path() / "merged.pdf";
  std::ofstream(target) << "the old content";
  // Mode 0600 is set on the old file so that the check after the merge can tell kept permissions
  // from freshly made ones.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  // Pages of the two documents alternate, and the last page of each is used: 3 of 3 and 2 of 2.
  // Were pages counted from 0, both would be out of range.
  const json summary = merge_json(merge({{{"sourceId", "current"}, {"page", 1}},
                                         {{"sourceId", source}, {"page", 2}},
                                         {{"sourceId", "current"}, {"page", 3}}},
                                        target));
  // The announced size is compared with the file on disk, so a merge that wrote less than it
  // reported would fail.
  EXPECT_EQ(
      summary,
      (json{{"outputCount", 1}, {"totalPageCount", 3}, {"totalFileSize", fs::file_size(target)}}));
  EXPECT_TRUE(merge_file_text(target).starts_with("%PDF-"));
  EXPECT_EQ(wendle::test::permission_bits(target), 0600u) << "the replaced file's permissions stay";
  EXPECT_FALSE(merge_folder_holds_temporary_file(dir.path()));

  // Asked for after the merge and before the removal, which shows that merging does not use the
  // source up.
  const std::string url = merge_json(thumbnail(source, 2)).get<std::string>();
  EXPECT_TRUE(url.starts_with("data:image/png;base64,iVBORw0KGgo")) << url;
  EXPECT_EQ(
      merge_json(call("editor_merge_remove", {{"sessionId", kSession}, {"sourceId", source}})),
      nullptr);
  EXPECT_EQ(merge_code(thumbnail(source, 1)), "editor_merge_source_not_found")
      << "the engine's refusal passes unchanged";
}

// The capital ".PDF" also shows that the extension is accepted in either case.
TEST_F(MergeCommands, ImportSendsThePathsAsGivenDuplicatesIncluded) {
  open_document(1);
  const fs::path other = write_pdf("OTHER.PDF", 1);
  const json imported = merge_json(import({other.string(), other.string()}, false));
  // The path is sent twice and one copy is reported as skipped, by file name. Finding duplicates
  // is left to the engine, as the request below shows both paths.
  EXPECT_EQ(imported["skippedDuplicates"], json::array({"OTHER.PDF"}));
  const auto sent = engine_calls(kImport);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["authorizedPdfPaths"],
            json::array({other.string(), other.string()}));
  // A false member may be absent from the logged request, so a missing "reset" counts as false.
  EXPECT_EQ(sent[0]["request"].value("reset", false), false);

  // The largest list is sent whole.
  EXPECT_TRUE(import(std::vector<std::string>(100, other.string())).answer);
  // 100 is the most one import may hold, and all of them are the same path, so repeats are not
  // dropped to shorten the list.
  EXPECT_EQ(engine_calls(kImport).back()["request"]["authorizedPdfPaths"].size(), 100u);
}

TEST_F(MergeCommands, ImportPathsAreCheckedBeforeAnythingIsSent) {
  open_document(1);
  const fs::path good = write_pdf("good.pdf", 1);
  // Three entries that a plain look at the name could accept: a folder ending in ".pdf", a file
  // whose whole name is ".pdf" and so has no extension, and one where ".pdf" is not the last
  // extension.
  fs::create_directories(dir.path() / "folder.pdf");
  std::ofstream(dir.path() / ".pdf") << "x";
  std::ofstream(dir.path() / "a.pdf.bak") << "x";
  struct Case {
    std::vector<std::string> paths;
    const char* code;
  };
  // No paths and 101 paths break the rule for the list and have their own code; the rest break the
  // rule for a single path. In the last case one relative path between two good ones refuses the
  // whole import.
  const std::vector<Case> cases{
      {{}, "merge_import_paths_invalid"},
      {std::vector<std::string>(101, good.string()), "merge_import_paths_invalid"},
      {{"good.pdf"}, "merge_input_path_invalid"},
      {{(dir.path() / "missing.pdf").string()}, "merge_input_path_invalid"},
      {{(dir.path() / "folder.pdf").string()}, "merge_input_path_invalid"},
      {{(dir.path() / ".pdf").string()}, "merge_input_path_invalid"},
      {{(dir.path() / "a.pdf.bak").string()}, "merge_input_path_invalid"},
      {{good.string(), "relative.pdf", good.string()}, "merge_input_path_invalid"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(merge_code(import(c.paths)), c.code) << json(c.paths).dump().substr(0, 200);
  }
  EXPECT_TRUE(engine_calls(kImport).empty());
}

// A prepared merge is downloaded only when it is one verified output, and written only when its
// size is the one announced.
TEST_F(MergeCommands, MergeRepliesThatDoNotFitWriteNothing) {
  // A consistent output, two pages and 100 bytes, from which the bad ones are made by changing a
  // single member.
  const json item{{"outputId", "output-9"},
                  {"startPage", 1},
                  {"endPage", 2},
                  {"pageCount", 2},
                  {"fileSize", 100}};
  auto reply = [](const std::string& operation, const std::string& status, json outputs) {
    return json{{"operation", operation}, {"verificationStatus", status}, {"outputs", outputs}};
  };
  json no_pages = item;
  no_pages["pageCount"] = 0;
  // The script delivers 100 bytes for a read, so announcing 101 makes the sizes disagree by one.
  json one_byte_more = item;
  one_byte_more["fileSize"] = 101;
  // `fetches` is the number of reads a case adds to the log: 0 when the reply alone is refused, 1
  // when the fault is found after the download.
  struct Case {
    json reply;
    const char* code;
    std::size_t fetches;
  };
  const std::vector<Case> cases{
      {reply("merge", "fail", {item}), "merge_output_verification_failed", 0},
      {reply("split", "pass", {item}), "merge_output_verification_failed", 0},
      {reply("merge", "pass", json::array()), "merge_output_verification_failed", 0},
      {reply("merge", "pass", {item, item}), "merge_output_verification_failed", 0},
      {reply("merge", "pass", {no_pages}), "merge_output_size_mismatch", 1},
      {reply("merge", "pass", {one_byte_more}), "merge_output_size_mismatch", 1},
  };
  json entries = json::array();
  // Each reply serves one call, so the n-th merge gets the n-th case. The loop below has to run
  // through the cases in the same order.
  for (const Case& c : cases) entries.push_back({{"calls", 1}, {"reply", c.reply}});
  script(merge_script({{kPrepareMerge, entries}, {kReadResource, {{{"resourceBytes", 100}}}}}));
  open_document(2);
  const fs::path target = dir.path() / "merged.pdf";
  std::ofstream(target) << "the old content";

  std::size_t fetched = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(merge_code(merge({{{"sourceId", "current"}, {"page", 1}}}, target)), c.code)
        << c.reply.dump();
    fetched += c.fetches;
    // The log is never cleared, so a running total is compared: it stays 0 through the first four
    // cases, then goes to 1 and 2.
    EXPECT_EQ(engine_calls(kReadResource).size(), fetched) << c.reply.dump();
  }
  // Checked once after all six refusals, as the same target was named in each of them.
  EXPECT_EQ(merge_file_text(target), "the old content");
  EXPECT_FALSE(merge_folder_holds_temporary_file(dir.path()));
}

TEST_F(MergeCommands, IdsAndArgumentsAreCheckedBeforeAnythingIsSent) {
  open_document(1);
  const std::string longest(128, 'a');
  const json page{{{"sourceId", "current"}, {"page", 1}}};
  // The output path is judged by the command before a merge is prepared; the empty kPrepareMerge
  // log at the end confirms it.
  EXPECT_EQ(merge_code(merge(page, "merged.pdf")), "editor_export_path_must_be_absolute");
  EXPECT_EQ(merge_code(merge(page, dir.path() / "merged.txt")), "editor_export_path_must_be_pdf");

  for (const std::string id : {"", "a.b", "a b", "a/b"}) {
    EXPECT_EQ(merge_code(call("editor_merge_remove", {{"sessionId", kSession}, {"sourceId", id}})),
              "merge_source_id_invalid")
        << id;
  }
  // 129 characters, one more than an id may have.
  EXPECT_EQ(merge_code(call("editor_merge_remove",
                            {{"sessionId", kSession}, {"sourceId", longest + "a"}})),
            "merge_source_id_invalid");
  // Has to come before the next call, which is sent and would put an entry in this log.
  EXPECT_TRUE(engine_calls(kRemove).empty());
  EXPECT_EQ(
      merge_code(call("editor_merge_remove", {{"sessionId", kSession}, {"sourceId", longest}})),
      "editor_merge_source_not_found")
      << "128 characters are sent";

  // The same kinds of bad id as for a removal, but the thumbnail command has one code for its
  // whole request. "a&page=2" would bring a second page into a query.
  for (const std::string& id :
       std::vector<std::string>{"", "a/b", "a&page=2", "a b", longest + "a"}) {
    EXPECT_EQ(merge_code(thumbnail(id, 1)), "merge_thumbnail_request_invalid") << id;
  }
  EXPECT_EQ(merge_code(thumbnail("current", 0)), "merge_thumbnail_request_invalid");
  EXPECT_TRUE(thumbnail("current", 1).answer) << "page 1 is the first page";

  // A session id that could leave its route.
  EXPECT_EQ(merge_code(call(
                "editor_merge_import",
                {{"sessionId", "session-1/pages"}, {"pdfPaths", {"/x.pdf"}}, {"reset", true}})),
            "merge_import_request_invalid");
  EXPECT_EQ(merge_code(call("editor_merge_output", {{"sessionId", ".."},
                                                    {"request", {{"pages", page}}},
                                                    {"outputPath", "/tmp/x.pdf"}})),
            "merge_output_request_invalid");
  EXPECT_EQ(merge_code(call("editor_merge_remove", {{"sessionId", "a?b"}, {"sourceId", "s"}})),
            "merge_remove_request_invalid");
  EXPECT_EQ(merge_code(call("editor_merge_thumbnail",
                            {{"sessionId", "a b"}, {"sourceId", "current"}, {"page", 1}})),
            "merge_thumbnail_request_invalid");
  // Holds for the whole test: no call above, whatever was wrong with it, led to an import or a
  // merge.
  EXPECT_TRUE(engine_calls(kImport).empty());
  EXPECT_TRUE(engine_calls(kPrepareMerge).empty());
}

// The reply bytes in standard padded Base64, whatever they are.
TEST_F(MergeCommands, AThumbnailIsADataUrlOfTheBytesAsTheyCame) {
  // The first read delivers one byte and the second three, the two lengths that show padding and
  // its absence.
  script(merge_script(
      {{kReadResource,
        {{{"calls", 1}, {"resourceBytes", 1}}, {{"calls", 1}, {"resourceBytes", 3}}}}}));
  open_document(1);
  const std::string one = merge_json(thumbnail("current", 1)).get<std::string>();
  // The same page is asked for again, and the longer reply has to show, so the second call must
  // fetch anew.
  const std::string three = merge_json(thumbnail("current", 1)).get<std::string>();
  const std::string prefix = "data:image/png;base64,";
  ASSERT_TRUE(one.starts_with(prefix) && three.starts_with(prefix)) << one << " " << three;
  // Base64 turns every three bytes into four characters and fills a short group with "=". One byte
  // therefore gives two characters and "==", and three bytes give four characters with no "=".
  EXPECT_EQ(one.size(), prefix.size() + 4);
  EXPECT_TRUE(one.ends_with("==")) << one;
  EXPECT_EQ(three.size(), prefix.size() + 4);
  EXPECT_EQ(three.find('='), std::string::npos) << three;
}

TEST_F(MergeCommands, SignedOutEveryMergeCommandAnswersAuthRequiredAndStartsNothing) {
  start_maker();
  // Most of these payloads are wrong in a second way, such as no paths, a relative output path, an
  // empty source id or page 0. Getting auth_required all the same shows that the sign-in is
  // checked first.
  const std::vector<std::pair<std::string, json>> calls{
      {"editor_merge_import",
       {{"sessionId", kSession}, {"pdfPaths", json::array()}, {"reset", true}}},
      {"editor_merge_output",
       {{"sessionId", kSession}, {"request", {{"pages", json::array()}}}, {"outputPath", "x"}}},
      {"editor_merge_remove", {{"sessionId", kSession}, {"sourceId", ""}}},
      {"editor_merge_thumbnail", {{"sessionId", kSession}, {"sourceId", "a/b"}, {"page", 0}}},
  };
  for (const auto& [command, payload] : calls) {
    EXPECT_EQ(merge_code(call(command, payload)), "auth_required") << command;
  }
  EXPECT_TRUE(engine_calls().empty()) << "the engine is not started";
}

}  // namespace merge_commands_test
}  // namespace wendle::commands::test
