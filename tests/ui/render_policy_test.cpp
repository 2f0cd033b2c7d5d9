#include "ui/render_policy.hpp"

#include <gtest/gtest.h>

#include <fstream>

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
  std::ofstream(dri / "renderD128") << "";
  EXPECT_TRUE(has_render_node(dri));
}

}  // namespace
}  // namespace wendle::ui
