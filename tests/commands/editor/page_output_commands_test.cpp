// Extracting and splitting pages into files and reading the bookmark levels, through the
// dispatcher against the real stand-in engine and maker: the files written and their names, the
// totals, what a failure leaves on disk, and the checks made before the engine is started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"
#include "tests/support/file_modes.hpp"

namespace wendle::commands::test {
namespace page_output_commands_test {

using nlohmann::json;
namespace fs = std::filesystem;

// Turns pages of an open document into files with editor_page_output, by extraction to one chosen
// path or by a split into a folder, and reads the bookmark levels a split can use. A call goes
// through fixed stages: the engine prepares the outputs, their bytes are fetched, the reply and
// the targets are checked, and only then are files named in the folder. The tests tell these
// stages apart by counting ReadResource calls and listing the output folder after a failure.
// Faulty replies are set with script() before the document is opened.
constexpr const char* kSession = "session-1";
// The two engine calls behind an output: one prepares the ranges, the other fetches the bytes of
// each. Counting the second shows how far a refused request got.
constexpr const char* kPrepareOutput = "/kelvor.sidecar.v2.PageService/PrepareOutput";
constexpr const char* kReadResource = "/kelvor.sidecar.v2.ResourceService/ReadResource";

// Gives the whole code, detail included, and an empty string for a success, so a call that was
// wrongly accepted fails the comparison too.
std::string output_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// A refused call is recorded as a failure and gives null; std::get throws if the answer is not
// JSON text.
json output_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << output_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

// The names in `folder`, sorted.
std::set<std::string> output_names_in(const fs::path& folder) {
  // Takes in whatever the folder holds, temporary files too, so an exact comparison with the
  // expected names also proves that nothing was left behind.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Meant for a folder that holds nothing but the outputs; the sum is compared with the
// "totalFileSize" of the summary.
std::uint64_t output_sizes_in(const fs::path& folder) {
  std::uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder)) total += fs::file_size(entry.path());
  return total;
}

std::string output_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A prepare reply as the engine's script gives it: one output per range of `pages`.
json prepared_reply(const std::string& operation, const std::vector<json>& outputs,
                    const std::string& status = "pass") {
  // The status defaults to "pass", so a test that gives no status is refused for some other
  // reason.
  return {{"operation", operation}, {"verificationStatus", status}, {"outputs", outputs}};
}

// The page count follows from the range, both ends included: pages 3 to 3 are 1 page. Tests that
// need a contradiction overwrite one member afterwards.
json prepared_item(const std::string& id, int start, int end, std::uint64_t size) {
  return {{"outputId", id},
          {"startPage", start},
          {"endPage", end},
          {"pageCount", end - start + 1},
          {"fileSize", size}};
}

// script() takes the members without their braces.
std::string without_braces(const std::string& object) {
  return object.substr(1, object.size() - 2);
}

class PageOutputCommands : public CommandFixture {
 protected:
  // A signed-in user with a document of `pages` pages open as session-1; its outline has a
  // chapter on every other page (1, 3, 5, ...) and a section on every page.
  void open_document(int pages) {
    sign_in();
    editor::test_pdf::TestPdfForm form;
    for (int page = 1; page <= pages; ++page) {
      // With 5 pages this gives level 1 on pages 1, 3 and 5 and level 2 on pages 1 to 5. The
      // bookmark split and the level summary below count on exactly this outline, so changing it
      // changes their expected values.
      if (page % 2 == 1) form.bookmarks.push_back({1, "Chapter " + std::to_string(page), page});
      form.bookmarks.push_back({2, "Section " + std::to_string(page), page});
    }
    const fs::path pdf = dir.path() / "doc.pdf";
    std::ofstream(pdf, std::ios::binary) << editor::test_pdf::make_test_pdf(pages, form);
    const json opened = open_session(pdf);
    ASSERT_EQ(opened["sessionId"], kSession);
  }

  // A new empty folder for the outputs.
  fs::path out_folder(const std::string& name = "out") {
    const fs::path folder = dir.path() / name;
    // Does nothing if the folder is already there, so asking twice for the same name returns the
    // same folder with its contents.
    fs::create_directories(folder);
    return folder;
  }

  // Sends no "outputPath", which belongs to an extraction; a split takes a folder and a base name.
  app::testing::CallResult split(const json& request, const fs::path& folder,
                                 const std::string& base_name) {
    return call("editor_page_output", {{"sessionId", kSession},
                                       {"request", request},
                                       {"outputDirectory", folder.string()},
                                       {"baseName", base_name}});
  }
};

TEST_F(PageOutputCommands, AnExtractionReplacesTheChosenFileAndLeavesNoTemporaryFile) {
  open_document(5);
  const fs::path folder = out_folder();
  // The name has letters outside ASCII and a capital extension, and must come out unchanged.
  const fs::path target = folder / "doc-提取.PDF";
  std::ofstream(target) << "the old content";
  // Narrowed to 0600 so that the later check can tell the old file's permissions from those of a
  // newly made file.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

  // "outputDirectory" is sent as null and the call succeeds, so null counts as not given; a real
  // folder here would be refused, as the test of the targets shows.
  const json summary = output_json(
      call("editor_page_output", {{"sessionId", kSession},
                                  {"request", {{"operation", "extract"}, {"pages", {2, 4}}}},
                                  {"outputPath", target.string()},
                                  {"outputDirectory", nullptr}}));
  EXPECT_EQ(
      summary,
      (json{{"outputCount", 1}, {"totalPageCount", 2}, {"totalFileSize", fs::file_size(target)}}));
  EXPECT_TRUE(output_file_text(target).starts_with("%PDF-"));
  EXPECT_EQ(wendle::test::permission_bits(target), 0600u) << "the replaced file's permissions stay";
  EXPECT_EQ(output_names_in(folder), std::set<std::string>{"doc-提取.PDF"});
  const auto prepared = engine_calls(kPrepareOutput);
  ASSERT_EQ(prepared.size(), 1u);
  // Searches the text of the command, so the check does not depend on where the page list sits in
  // it, only on its order and on nothing being added.
  EXPECT_NE(prepared[0]["request"]["command"].dump().find("[2,4]"), std::string::npos)
      << prepared[0]["request"].dump();
}

// Each mode writes exactly the files of its ranges, named after the trimmed base name.
TEST_F(PageOutputCommands, EachSplitModeWritesExactlyItsNamedFiles) {
  open_document(5);
  struct Case {
    json request;
    std::set<std::string> names;
  };
  // For 5 pages, two per file give 1-2, 3-4 and a single 5, and a range of one page has one number
  // in its name. Boundary 2 cuts after page 2, giving 1-2 and 3-5. The level 1 bookmarks on pages
  // 1, 3 and 5 each begin a file.
  const std::vector<Case> cases{
      {{{"operation", "split"}, {"mode", "every_page"}},
       {"Q3 report-1.pdf", "Q3 report-2.pdf", "Q3 report-3.pdf", "Q3 report-4.pdf",
        "Q3 report-5.pdf"}},
      {{{"operation", "split"}, {"mode", "fixed_count"}, {"pagesPerFile", 2}},
       {"Q3 report-1-2.pdf", "Q3 report-3-4.pdf", "Q3 report-5.pdf"}},
      {{{"operation", "split"}, {"mode", "boundaries"}, {"boundaries", {2}}},
       {"Q3 report-1-2.pdf", "Q3 report-3-5.pdf"}},
      {{{"operation", "split"}, {"mode", "bookmarks"}, {"bookmarkLevel", 1}},
       {"Q3 report-1-2.pdf", "Q3 report-3-4.pdf", "Q3 report-5.pdf"}},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Each mode gets its own folder. In a shared one "Q3 report-5.pdf" would already be taken, and
    // the next split would add a number to the name.
    const fs::path folder = out_folder("split-" + std::to_string(++round));
    // White space of either kind around the name is dropped (an ideographic space at the end).
    const json summary = output_json(split(c.request, folder, "  Q3 report  \u3000"));
    EXPECT_EQ(output_names_in(folder), c.names) << c.request.dump();
    // Whatever the mode, the ranges cover the document once, so the page total stays 5 while the
    // number of files changes.
    EXPECT_EQ(summary, (json{{"outputCount", c.names.size()},
                             {"totalPageCount", 5},
                             {"totalFileSize", output_sizes_in(folder)}}))
        << c.request.dump();
  }
}

TEST_F(PageOutputCommands, ASplitNeverReplacesAFileAndNumbersPastTakenNames) {
  open_document(3);
  const fs::path folder = out_folder();
  // The plain name and its first numbered form are both taken, so the split has to go on to "(3)".
  // Only the range 1-2 is affected; "doc-3.pdf" is free and keeps its plain name.
  std::ofstream(folder / "doc-1-2.pdf") << "first";
  std::ofstream(folder / "doc-1-2 (2).pdf") << "second";

  const json summary = output_json(
      split({{"operation", "split"}, {"mode", "fixed_count"}, {"pagesPerFile", 2}}, folder, "doc"));
  EXPECT_EQ(summary["outputCount"], 2);
  EXPECT_EQ(output_names_in(folder), (std::set<std::string>{"doc-1-2.pdf", "doc-1-2 (2).pdf",
                                                            "doc-1-2 (3).pdf", "doc-3.pdf"}));
  // The contents are compared as well, since the list of names alone would look the same if an old
  // file had been overwritten.
  EXPECT_EQ(output_file_text(folder / "doc-1-2.pdf"), "first");
  EXPECT_EQ(output_file_text(folder / "doc-1-2 (2).pdf"), "second");
  EXPECT_TRUE(output_file_text(folder / "doc-1-2 (3).pdf").starts_with("%PDF-"));
}

// Outputs are written one after the other: a failure keeps those before it and writes none after.
TEST_F(PageOutputCommands, AWrongSizeOnTheThirdOfFiveKeepsTheFirstTwo) {
  std::vector<json> items;
  for (int page = 1; page <= 5; ++page) {
    items.push_back(prepared_item("output-" + std::to_string(page), page, page, 100));
  }
  // The script delivers 100 bytes for each output, so only the third one disagrees with its
  // announced size.
  items[2]["fileSize"] = 101;
  script(without_braces(json{{kPrepareOutput, {{{"reply", prepared_reply("split", items)}}}},
                             {kReadResource, {{{"resourceBytes", 100}}}}}
                            .dump()));
  open_document(5);
  const fs::path folder = out_folder();

  EXPECT_EQ(output_code(split({{"operation", "split"}, {"mode", "every_page"}}, folder, "doc")),
            "page_output_size_mismatch");
  // The first two were already written when the third was found wrong. The fourth and fifth would
  // have fitted, but are no longer written.
  EXPECT_EQ(output_names_in(folder), (std::set<std::string>{"doc-1.pdf", "doc-2.pdf"}));
  EXPECT_EQ(fs::file_size(folder / "doc-2.pdf"), 100u);
  EXPECT_EQ(engine_calls(kReadResource).size(), 5u) << "every output is fetched before a write";
}

// Outputs go to disk as they arrive, but nothing is named before every fetch has succeeded.
TEST_F(PageOutputCommands, AFailedFetchOfTheThirdOutputLeavesNothing) {
  // The first two reads are answered as usual and the third ends with gRPC status 14, UNAVAILABLE.
  script(without_braces(
      json{{kReadResource,
            {{{"calls", 2}},
             {{"calls", 1}, {"status", {{"code", 14}, {"message", "the engine went away"}}}}}}}
          .dump()));
  open_document(4);
  const fs::path folder = out_folder();
  EXPECT_FALSE(split({{"operation", "split"}, {"mode", "every_page"}}, folder, "doc").answer);
  EXPECT_TRUE(output_names_in(folder).empty()) << "neither a file nor a temporary file";
  // Four pages mean four outputs, but the fourth is not asked for once the third has failed.
  EXPECT_EQ(engine_calls(kReadResource).size(), 3u);
}

// The reply is checked as a whole after every output was fetched, and each output's fields when
// its turn comes; nothing is written for a reply refused as a whole.
TEST_F(PageOutputCommands, RepliesThatDoNotFitTheRequestWriteNothing) {
  // `fetches` counts the reads a case adds, which places its check before or after the download.
  struct Case {
    const char* what;
    json reply;
    const char* code;
    std::size_t fetches;
  };
  // One valid output of one page and 100 bytes. The faulty ones differ from a valid one in a
  // single member, so that each code has one cause.
  const json one = prepared_item("output-1", 1, 1, 100);
  json bad_id = one;
  bad_id["outputId"] = "a/b";
  json start_zero = one;
  start_zero["startPage"] = 0;
  // Starts as page 3 to 3 and only the end is moved to 2, so the page count stays 1 and cannot be
  // the reason for the refusal.
  json end_before_start = prepared_item("output-1", 3, 3, 100);
  end_before_start["endPage"] = 2;
  json no_pages = one;
  no_pages["pageCount"] = 0;
  // The id is checked before it is used for a fetch, so the one with a slash adds no read, and a
  // reply without outputs has nothing to fetch. In the remaining six the single output is fetched
  // first and the reply refused afterwards.
  const std::vector<Case> cases{
      {"status not pass", prepared_reply("split", {one}, "warn"), "page_output_verification_failed",
       1},
      {"another operation", prepared_reply("extract", {one}), "page_output_verification_failed", 1},
      {"no outputs", prepared_reply("split", {}), "page_output_verification_failed", 0},
      {"unknown operation", prepared_reply("merge", {one}), "page_output_verification_failed", 1},
      {"an output id with a slash", prepared_reply("split", {bad_id}), "page_output_id_invalid", 0},
      {"start page 0", prepared_reply("split", {start_zero}), "page_output_response_invalid", 1},
      {"end before start", prepared_reply("split", {end_before_start}),
       "page_output_response_invalid", 1},
      {"page count 0", prepared_reply("split", {no_pages}), "page_output_response_invalid", 1},
  };
  json entries = json::array();
  // One call for each reply, so the script and the loop below have to keep the same order.
  for (const Case& c : cases) entries.push_back({{"calls", 1}, {"reply", c.reply}});
  script(without_braces(
      json{{kPrepareOutput, entries}, {kReadResource, {{{"resourceBytes", 100}}}}}.dump()));
  open_document(5);
  const fs::path folder = out_folder();

  std::size_t fetched = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(output_code(split({{"operation", "split"}, {"mode", "every_page"}}, folder, "doc")),
              c.code)
        << c.what;
    // The log keeps growing, so totals are compared: 1, 2, 2, 3, 3, 4, 5 and 6 over the eight
    // cases.
    fetched += c.fetches;
    EXPECT_EQ(engine_calls(kReadResource).size(), fetched) << c.what;
  }
  EXPECT_TRUE(output_names_in(folder).empty());
}

// Targets are looked at only once the outputs are prepared and fetched; a refused one writes
// nothing.
TEST_F(PageOutputCommands, TargetsThatDoNotFitTheOperationAreRefused) {
  open_document(2);
  const fs::path folder = out_folder();
  // The open document itself, used below as an output folder that exists but is not a folder.
  const std::string file = (dir.path() / "doc.pdf").string();
  const json extract{{"operation", "extract"}, {"pages", {1}}};
  const json every_page{{"operation", "split"}, {"mode", "every_page"}};
  const std::string good_path = (folder / "x.pdf").string();
  const std::string dir_text = folder.string();
  struct Case {
    json request;
    json targets;
    const char* code;
  };
  // An extraction takes "outputPath" alone and a split takes a folder with a base name; a member
  // that belongs to the other operation is refused and not ignored. The other cases leave out a
  // needed member, or give a relative path, a wrong extension or a folder that is not there.
  const std::vector<Case> cases{
      {extract, {{"outputPath", good_path}, {"baseName", "doc"}}, "page_output_target_invalid"},
      {extract,
       {{"outputPath", good_path}, {"outputDirectory", dir_text}},
       "page_output_target_invalid"},
      {extract, json::object(), "page_output_path_missing"},
      {extract, {{"outputPath", "out/x.pdf"}}, "editor_export_path_must_be_absolute"},
      {extract, {{"outputPath", dir_text + "/x.txt"}}, "editor_export_path_must_be_pdf"},
      {extract, {{"outputPath", dir_text + "/missing/x.pdf"}}, "editor_export_directory_missing"},
      {every_page,
       {{"outputPath", good_path}, {"outputDirectory", dir_text}, {"baseName", "d"}},
       "page_output_target_invalid"},
      {every_page, {{"baseName", "doc"}}, "page_output_directory_missing"},
      {every_page,
       {{"outputDirectory", "out"}, {"baseName", "doc"}},
       "page_output_directory_invalid"},
      {every_page,
       {{"outputDirectory", file}, {"baseName", "doc"}},
       "page_output_directory_invalid"},
      {every_page, {{"outputDirectory", dir_text}}, "page_output_base_name_missing"},
  };
  for (const Case& c : cases) {
    // Starts from the targets and adds the rest, so a member that a case leaves out is truly
    // absent and not null.
    json payload = c.targets;
    payload["sessionId"] = kSession;
    payload["request"] = c.request;
    EXPECT_EQ(output_code(call("editor_page_output", payload)), c.code) << c.targets.dump();
  }
  // Several cases name a usable path in this folder, so a file written before the refusal would
  // show here.
  EXPECT_TRUE(output_names_in(folder).empty());
}

TEST_F(PageOutputCommands, BaseNamesAreTrimmedAndBoundedAndHoldNoSeparatorOrControl) {
  open_document(1);
  const json every_page{{"operation", "split"}, {"mode", "every_page"}};
  std::string chinese_40;
  // The character takes three bytes in UTF-8, so 40 of them are exactly 120 bytes. One more makes
  // 123 bytes but only 41 characters, which shows that the limit counts bytes.
  for (int i = 0; i < 40; ++i) chinese_40 += "中";
  // The empty name and the one of white space are both empty after trimming. A tab is dropped at
  // the ends but refused inside. U+0085 is a control character of two bytes in UTF-8, so controls
  // have to be recognised as characters and not byte by byte.
  const std::vector<std::string> refused{".",
                                         "..",
                                         "a/b",
                                         "a\\b",
                                         "",
                                         "  \t ",
                                         std::string("a\x01z"),
                                         "a\nb",
                                         "tab\tinside",
                                         "del\x7f",
                                         "c1\u0085x",
                                         std::string(121, 'n'),
                                         chinese_40 + "中"};
  for (const std::string& name : refused) {
    // The same folder serves all the refused names, which works because it must be empty after
    // each of them.
    const fs::path folder = out_folder("refused");
    EXPECT_EQ(output_code(split(every_page, folder, name)), "page_output_base_name_invalid")
        << json(name).dump();
    EXPECT_TRUE(output_names_in(folder).empty()) << json(name).dump();
  }
  // "..." is an ordinary name, unlike "." and "..", and 120 bytes is the longest allowed.
  const std::vector<std::string> accepted{"...", std::string(120, 'n'), chinese_40, "  a b  "};
  int round = 0;
  for (const std::string& name : accepted) {
    const fs::path folder = out_folder("accepted-" + std::to_string(++round));
    EXPECT_TRUE(split(every_page, folder, name).answer) << name;
    const std::string trimmed = name == "  a b  " ? "a b" : name;
    // The document has one page, so each split writes one file and the whole name can be checked.
    EXPECT_EQ(output_names_in(folder), std::set<std::string>{trimmed + "-1.pdf"});
  }
}

TEST_F(PageOutputCommands, TheBookmarkLevelsComeInTheEnginesOrder) {
  open_document(5);
  const json summary = output_json(call("editor_bookmark_summary", {{"sessionId", kSession}}));
  // A bookmark on page 1 makes no cut, since the first file starts there anyway. Level 1 on pages
  // 1, 3 and 5 thus gives 2 boundaries and 3 files; level 2 on all five pages gives 4 and 5.
  EXPECT_EQ(summary, (json{{"levels",
                            {{{"level", 1}, {"boundaryCount", 2}, {"outputCount", 3}},
                             {{"level", 2}, {"boundaryCount", 4}, {"outputCount", 5}}}}}));
}

// Signed out, or with a session id that may not enter a path, nothing starts.
TEST_F(PageOutputCommands, RefusalsBeforeTheEngineStartIt) {
  // The maker runs but nobody signs in, so the first two refusals are about the missing sign-in.
  start_maker();
  const json extract{{"operation", "extract"}, {"pages", {1}}};
  const std::string target = (dir.path() / "x.pdf").string();
  EXPECT_EQ(
      output_code(call("editor_page_output",
                       {{"sessionId", kSession}, {"request", extract}, {"outputPath", target}})),
      "auth_required");
  // The session id is malformed too, yet the answer is auth_required: the sign-in is checked
  // before the id.
  EXPECT_EQ(output_code(call("editor_bookmark_summary", {{"sessionId", "../x"}})), "auth_required");

  // From here the sign-in is no longer a reason to refuse, so the bad session ids get the codes of
  // their own commands.
  sign_in();
  EXPECT_EQ(output_code(call(
                "editor_page_output",
                {{"sessionId", "session-1/pages"}, {"request", extract}, {"outputPath", target}})),
            "page_output_request_invalid");
  EXPECT_EQ(output_code(call("editor_bookmark_summary", {{"sessionId", ".."}})),
            "bookmark_summary_request_invalid");
  // Looks at the whole log and not at one method, so no document may be opened anywhere in this
  // test.
  EXPECT_TRUE(engine_calls().empty()) << "the engine is not started";
}

}  // namespace page_output_commands_test
}  // namespace wendle::commands::test
