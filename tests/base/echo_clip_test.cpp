#include "base/echo_clip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

TEST(ClipEcho, KeepsShortTextAndCutsLongTextAtACharacterBoundary) {
  EXPECT_EQ(clip_echo("editor_page"), "editor_page");
  EXPECT_EQ(clip_echo(std::string(kEchoLimit, 'a')), std::string(kEchoLimit, 'a'));
  EXPECT_EQ(clip_echo(std::string(kEchoLimit + 1, 'a')), std::string(kEchoLimit, 'a') + "\u2026");
  // "页" is three bytes; the limit falls inside the second one, which is left out whole.
  const std::string chinese = std::string(4, 'a') + "页页页";
  EXPECT_EQ(clip_echo(chinese, 8), "aaaa\u9875\u2026");
  EXPECT_EQ(clip_echo(chinese, 6), "aaaa\u2026");
}

}  // namespace
}  // namespace wendle::base
