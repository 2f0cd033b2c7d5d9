// The ids of the system fonts as the real stand-in engine lists them (through the router's
// "/v1/editor/system-fonts") find their files again in the shell's import: both sides scan the
// same folders with the same code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "editor/sidecar/font_library.hpp"
#include "platform/system_font_folders.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"

namespace wendle::editor::sidecar::system_font_ids_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class SystemFontIds : public test_support::ConnectedSidecarTest {};

TEST_F(SystemFontIds, AnIdTheEngineListsImportsTheFontItNames) {
  const fs::path data_home = dir_.path() / "data";
  fs::create_directories(data_home / "fonts" / "sub");
  std::ofstream(data_home / "fonts" / "sub" / "zz-wendle-test.otf") << "stand-in font";
  auto setup = start_setup();
  setup.start_options.extra_environment.emplace_back("XDG_DATA_HOME", data_home.string());
  auto client = ensure_sidecar_client(*state_, std::move(setup));
  ASSERT_TRUE(client) << client.error().code;

  auto answer = router::route_sidecar_request({.client = *client,
                                               .method = "GET",
                                               .path = "/v1/editor/system-fonts",
                                               .deadline = std::chrono::seconds(15)});
  const json listed = json::parse(router::route_answer_text::text_of(answer))["fonts"];
  auto ours = std::ranges::find(listed, "zz-wendle-test",
                                [](const json& font) { return font["family"].get<std::string>(); });
  ASSERT_NE(ours, listed.end()) << listed.dump();

  // The shell's side of the same environment: the engine inherited everything but XDG_DATA_HOME.
  const char* home = std::getenv("HOME");
  const auto folders = platform::system_font_folders(platform::UserFolders::from_values(
      home ? std::optional<std::string>(home) : std::nullopt, data_home.string(), std::nullopt));
  const fs::path library = dir_.path() / "library";
  fs::create_directories(library);
  auto imported = import_system_font(folders, (*ours)["fontId"].get<std::string>(),
                                     [&] { return base::Result<fs::path>(library); });
  ASSERT_TRUE(imported) << imported.error().code;
  EXPECT_TRUE(fs::exists(library / (base::sha256_hex("stand-in font") + ".otf")));
}

}  // namespace
}  // namespace wendle::editor::sidecar::system_font_ids_test
