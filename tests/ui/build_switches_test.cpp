// The front end's two build switches: the product's scripts (the first script and the chunks of
// the screens loaded later), built with both off, hold no code of the watermark-removal workspace
// or of the agent panel (the build drops it, the screens are not only hidden), while the scripts
// built with both on hold the workspace. Each screen is known by the commands only it calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/build_paths.hpp"

namespace wendle::ui {
namespace {

namespace fs = std::filesystem;

// Every script of the build, one after another.
std::string script_bundle(const char* folder) {
  std::string scripts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".js") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    scripts.append(std::istreambuf_iterator<char>(in), {});
  }
  return scripts;
}

// The commands only the removal workspace calls, with its AI help and recharge.
constexpr std::string_view kWorkspaceCommands[] = {
    "editor_watermark_command", "watermark_ai_prepare",       "watermark_ai_send",
    "watermark_ai_agent_grant", "watermark_paid_options",     "watermark_paid_authorize",
    "watermark_paid_status",    "watermark_recharge_options", "watermark_recharge_prepare",
    "watermark_recharge_check"};
// The commands only the agent panel calls.
constexpr std::string_view kAgentPanelCommands[] = {
    "editor_agent_chat",           "editor_agent_history",       "editor_agent_manage",
    "editor_agent_models",         "editor_agent_open_link",     "editor_agent_extract_preview",
    "editor_agent_extract_export", "editor_agent_extract_cancel"};

TEST(BuildSwitches, TheProductBundleHasNeitherTheRemovalWorkspaceNorTheAgentPanel) {
  const std::string product = script_bundle(build_paths::web_dist());
  ASSERT_NE(product.find("editor_watermark_addition"), std::string::npos)
      << "not the front end's bundle: its watermark pane is missing";
  for (std::string_view command : kWorkspaceCommands)
    EXPECT_EQ(product.find(command), std::string::npos) << command;
  for (std::string_view command : kAgentPanelCommands)
    EXPECT_EQ(product.find(command), std::string::npos) << command;
}

TEST(BuildSwitches, TheBundleBuiltWithTheSwitchesOnHasTheRemovalWorkspace) {
  const std::string all_screens = script_bundle(build_paths::web_dist_all_screens());
  for (std::string_view command : kWorkspaceCommands)
    EXPECT_NE(all_screens.find(command), std::string::npos) << command;
}

TEST(BuildSwitches, TheBundleBuiltWithTheSwitchesOnHasTheAgentPanel) {
  const std::string all_screens = script_bundle(build_paths::web_dist_all_screens());
  for (std::string_view command : kAgentPanelCommands)
    EXPECT_NE(all_screens.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace wendle::ui
