/*
 * Checks on throwaway folders, standing in for the device folder, how a render node's presence
 * decides the environment the toolkit starts with.
 */
#include "ui/render_policy.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_processes.hpp"

namespace wendle::ui {
namespace {

TEST(RenderPolicy, OnlyARenderNodeCountsAsAGraphicsProcessor) {
  test::TempDir folder;
  const auto dri = folder.path() / "dri";
  EXPECT_FALSE(has_render_node(dri)) << "no device folder at all: a machine without one";
  std::filesystem::create_directory(dri);
  // A display controller alone (card0), or names that only look like a render node, draw nothing.
  for (const char* name : {"card0", "renderD", "renderDx1", "by-path"})
    std::ofstream(dri / name) << "";
  EXPECT_FALSE(has_render_node(dri));
  // An empty regular file is enough: the check goes by the entry's name, not its device type, so
  // the test needs no graphics hardware.
  std::ofstream(dri / "renderD128") << "";
  EXPECT_TRUE(has_render_node(dri));
}

TEST(RenderPolicy, WithoutARenderNodeTheToolkitStartsWithoutGl) {
  test::TempDir folder;
  const auto dri = folder.path() / "dri";
  std::vector<std::pair<std::string, std::string>> set;
  // Copied into pairs so that one comparison covers names, values, order and count: a second
  // variable would fail it too.
  for (const auto& variable : render_environment(dri))
    set.emplace_back(variable.name, variable.value);
  EXPECT_EQ(set, (std::vector<std::pair<std::string, std::string>>{{"GDK_GL", "disable"}}));
  std::filesystem::create_directory(dri);
  std::ofstream(dri / "renderD128") << "";
  EXPECT_TRUE(render_environment(dri).empty()) << "with a graphics processor WebKit decides";
}

}  // namespace
}  // namespace wendle::ui
