// The font commands against the real stand-in engine: fonts imported from a picked file and from
// the system's font folders show in the catalog, a deletion waits while a session uses the font,
// the catalog and the system list are read as the front end expects them, and the library's
// refusals reach the front end before anything starts.
#include "commands/editor/font_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace font_commands_test {

namespace fs = std::filesystem;

// Runs the font commands as the front end would and checks both their answers and the files left
// in the font library. Payloads go through run(), and json_of() or error_of() states which outcome
// the test expects and unpacks it. The font's bytes tie the steps together: their SHA-256 gives
// the library file name and the asset id that later commands use. Scripts and the font folder have
// to be set before the first command that starts the sidecar.
class FontCommands : public CommandFixture {
 protected:
  fs::path write_file(const fs::path& relative, const std::string& bytes) {
    const fs::path path = dir.path() / relative;
    // Creates the parent folders first, as opening an ofstream would not; callers can therefore
    // name nested paths freely.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path library() const { return *port.data_dir / "fonts"; }

  app::CommandAnswer run(std::string command, const nlohmann::json& payload) {
    return call(std::move(command), payload).answer;
  }

  nlohmann::json json_of(const app::CommandAnswer& answer) {
    // The streamed error() is evaluated only when the expectation fails, which is the one case
    // where the answer holds an error.
    EXPECT_TRUE(answer) << answer.error().code;
    // EXPECT does not stop the function, so this return keeps std::get away from a failed answer
    // and gives the caller a null json.
    if (!answer) return {};
    return nlohmann::json::parse(std::get<app::JsonText>(*answer).text);
  }

  std::string error_of(const app::CommandAnswer& answer) {
    EXPECT_FALSE(answer);
    // An unexpected success gives an empty string, so the caller's comparison with a code fails
    // too.
    return answer ? std::string() : answer.error().code;
  }

  // The asset ids of the catalog, in its order.
  std::vector<std::string> catalog_ids() {
    std::vector<std::string> ids;
    for (const auto& font : json_of(run("editor_fonts", nlohmann::json::object())))
      ids.push_back(font["assetId"]);
    return ids;
  }

  // The user's font folder lies in the test folder; set before the sidecar starts, so that the
  // engine lists from the same folders.
  void use_test_font_folder() {
    // Kept in a fixture member, so that the variable outlasts this function and is still set when
    // the sidecar starts and reads it.
    data_home_.emplace("XDG_DATA_HOME", (dir.path() / "xdg").string());
  }

 private:
  std::optional<app::testing::ScopedEnvironmentVariable> data_home_;
};

TEST_F(FontCommands, AFontImportedFromAFileJoinsTheCatalog) {
  // The bytes are no real font. The import goes by the extension and the digest here, so any text
  // that is not empty will do.
  const std::string font = "font bytes of the test";
  const std::string id = "font-local-" + base::sha256_hex(font);
  // The catalogue starts with one font that does not come from the library; imported ones follow
  // it, which is why the import is at index 1 further down.
  EXPECT_EQ(catalog_ids(), std::vector<std::string>{"font-noto-sans-cjk-sc"});

  // The capital extension is accepted, and the library file checked below has it in lower case.
  auto imported =
      run("editor_import_font_file", {{"fontPath", write_file("picked/Serif.TTF", font).string()}});
  ASSERT_TRUE(imported) << imported.error().code;
  EXPECT_EQ(std::get<app::JsonText>(*imported).text, "null");
  EXPECT_TRUE(fs::is_regular_file(library() / (base::sha256_hex(font) + ".ttf")));
  // The same bytes from elsewhere are the same library font.
  ASSERT_TRUE(
      run("editor_import_font_file", {{"fontPath", write_file("other/copy.ttf", font).string()}}));

  // Two imports of equal bytes give one entry, because the id is made from the digest and not from
  // the path or the file name.
  EXPECT_EQ(catalog_ids(), (std::vector<std::string>{"font-noto-sans-cjk-sc", id}));
  auto catalog = json_of(run("editor_fonts", nlohmann::json::object()));
  EXPECT_EQ(catalog[1]["source"], "local");
  EXPECT_TRUE(catalog[1]["postscriptName"].is_null()) << "every key is written, none as absent";
}

TEST_F(FontCommands, AnInstalledFontIsListedAndImportedByItsId) {
  use_test_font_folder();
  const std::string font = "an installed font";
  // The family searched for below is this file's name without the extension, as the bytes hold no
  // font names to read.
  write_file("xdg/fonts/nested/0000-wendle-test.otf", font);

  auto listed = json_of(run("editor_system_fonts", nlohmann::json::object()));
  ASSERT_TRUE(listed.is_array()) << "the bare list, not the wrapping object";
  std::optional<std::string> font_id;
  // Searches by family instead of by position, since the list may hold other fonts of the machine
  // running the test.
  for (const auto& candidate : listed) {
    if (candidate["family"] == "0000-wendle-test") font_id = candidate["fontId"];
  }
  ASSERT_TRUE(font_id) << "a font in a subfolder of the user's font folder is offered";

  auto imported = run("editor_import_system_font", {{"fontId", *font_id}});
  ASSERT_TRUE(imported) << imported.error().code;
  // Once imported, the font goes by the digest of its bytes like one from a picked file; the
  // system id serves only to choose it.
  EXPECT_EQ(catalog_ids().back(), "font-local-" + base::sha256_hex(font));

  // An id of the right shape that names no listed font is answered as not found, not as malformed.
  EXPECT_EQ(
      error_of(run("editor_import_system_font", {{"fontId", "system-" + std::string(64, '0')}})),
      "editor_system_font_not_found");
}

TEST_F(FontCommands, ADeletionWaitsUntilNoSessionUsesTheFont) {
  const std::string font = "a font in use";
  const std::string digest = base::sha256_hex(font);
  const std::string id = "font-local-" + digest;
  ASSERT_TRUE(
      run("editor_import_font_file", {{"fontPath", write_file("used.otf", font).string()}}));

  // The same id is given twice on purpose. The single empty list sent later still frees the font,
  // so a session's list counts as a set and not as a number of uses.
  EXPECT_EQ(
      json_of(run("editor_set_font_references",
                  {{"sessionId", "session-1"}, {"assetIds", nlohmann::json::array({id, id})}})),
      (nlohmann::json{{"deletedAssetIds", nlohmann::json::array()}}));
  // The deletion is accepted but held back while session-1 has the font in its list; the file has
  // to stay until then.
  EXPECT_EQ(json_of(run("editor_delete_font", {{"assetId", id}})),
            (nlohmann::json{{"status", "deferred"}}));
  EXPECT_TRUE(fs::exists(library() / (digest + ".otf")));

  // A new list replaces the session's former one. The empty list ends the last use, so the waiting
  // deletion is carried out in this call and its id is reported in the answer.
  EXPECT_EQ(json_of(run("editor_set_font_references",
                        {{"sessionId", "session-1"}, {"assetIds", nlohmann::json::array()}})),
            (nlohmann::json{{"deletedAssetIds", nlohmann::json::array({id})}}));
  EXPECT_FALSE(fs::exists(library() / (digest + ".otf")));
  // The finished deletion also removed the font from the library's view, so a second request finds
  // nothing to defer or delete.
  EXPECT_EQ(error_of(run("editor_delete_font", {{"assetId", id}})), "editor_font_asset_not_found");
}

TEST_F(FontCommands, TheLibrarysRefusalsComeBeforeAnythingStarts) {
  fs::create_directories(dir.path() / "folder.ttf");
  const fs::path real = write_file("real.ttf", "font");
  // The link points to a font file that could be imported itself, so the refusal is about the link
  // and not about its target.
  fs::create_symlink(real, dir.path() / "link.ttf");
  // Well formed, but no such font is in the library: deleting it answers not found, while a
  // reference list may still name it.
  const std::string good_id = "font-local-" + std::string(64, 'a');
  // 257 entries are refused and 256 accepted. All of them are the same id, so the limit applies to
  // the entries as sent, before duplicates are dropped.
  const std::vector<std::string> too_many(257, good_id);
  const std::vector<std::string> most(256, good_id);
  struct Case {
    std::string command;
    nlohmann::json payload;
    std::string code;  // empty: accepted
  };
  // Dropping the first letter of the id breaks its prefix, which makes it invalid and not merely
  // unknown. The empty file has an accepted extension, so its size is what is refused.
  const std::vector<Case> cases{
      {"editor_import_font_file", {{"fontPath", "relative.ttf"}}, "editor_font_file_unavailable"},
      {"editor_import_font_file",
       {{"fontPath", (dir.path() / "folder.ttf").string()}},
       "editor_font_file_invalid"},
      {"editor_import_font_file",
       {{"fontPath", (dir.path() / "link.ttf").string()}},
       "editor_font_file_invalid"},
      {"editor_import_font_file",
       {{"fontPath", write_file("empty.otc", "").string()}},
       "editor_font_file_size_invalid"},
      {"editor_delete_font", {{"assetId", good_id.substr(1)}}, "editor_font_asset_invalid"},
      {"editor_delete_font", {{"assetId", good_id}}, "editor_font_asset_not_found"},
      {"editor_set_font_references",
       {{"sessionId", std::string(129, 's')}, {"assetIds", nlohmann::json::array()}},
       "editor_font_reference_session_invalid"},
      {"editor_set_font_references",
       {{"sessionId", "s"}, {"assetIds", too_many}},
       "editor_font_references_too_many"},
      {"editor_set_font_references",
       {{"sessionId", "s"}, {"assetIds", nlohmann::json::array({"font-local-x"})}},
       "editor_font_asset_invalid"},
      {"editor_set_font_references", {{"sessionId", "s"}, {"assetIds", most}}, ""},
  };
  for (const Case& c : cases) {
    auto answer = run(c.command, c.payload);
    if (c.code.empty()) {
      EXPECT_TRUE(answer) << c.command << " " << answer.error().code;
    } else {
      // The payload is cut to 120 characters because the list of 257 ids, 75 characters each,
      // would flood the message.
      EXPECT_EQ(error_of(answer), c.code) << c.command << " " << c.payload.dump().substr(0, 120);
    }
  }
  // The accepted reference list is covered as well: it too is handled without the engine.
  EXPECT_TRUE(engine_calls().empty()) << "the local commands never start the sidecar";
}

TEST_F(FontCommands, TheSidecarsErrorsPassThroughAndTheNextCallsWork) {
  // Each entry covers one call, so the second call of either method gets the engine's own answer.
  // The script has to be set before the first command.
  script(R"("/kelvor.sidecar.v2.ResourceService/ListFonts": [
              {"calls": 1, "status": {"code": 14, "message": "away",
                                      "errorDetail": {"reasonCode": "editor_engine_busy"}}}],
            "/kelvor.sidecar.v2.ResourceService/ListSystemFonts": [
              {"calls": 1, "status": {"code": 14, "message": "away",
                                      "errorDetail": {"reasonCode": "editor_engine_busy"}}}])");
  // Compared by prefix, since the code that arrives may have more text behind it.
  EXPECT_TRUE(
      error_of(run("editor_fonts", nlohmann::json::object())).starts_with("editor_engine_busy"));
  EXPECT_TRUE(error_of(run("editor_system_fonts", nlohmann::json::object()))
                  .starts_with("editor_engine_busy"));
  // A failed call must leave nothing behind that spoils the next one: the same two commands now
  // succeed on the same fixture.
  EXPECT_EQ(catalog_ids(), std::vector<std::string>{"font-noto-sans-cjk-sc"});
  EXPECT_TRUE(json_of(run("editor_system_fonts", nlohmann::json::object())).is_array());
}

}  // namespace font_commands_test
}  // namespace wendle::commands::test
