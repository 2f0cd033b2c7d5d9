/*
 * Extends a tunables string: whichever of the two malloc thresholds it does not already name is
 * appended at 131072 after a colon, and what was there keeps its place and value.
 */
#include "platform/prompt_memory_return.hpp"

#include <gtest/gtest.h>

namespace wendle::platform {
namespace {

TEST(PromptMemoryReturn, FixesBothSizesBesideWhatTheUserSet) {
  // 131072 is 128 KiB. Left unset, glibc raises both thresholds itself as large mapped blocks are
  // freed.
  constexpr const char* kBoth =
      "glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072";
  const struct {
    const char* current;
    // Compared as whole text, so order counts: mmap before trim when both are added, and no
    // leading colon after an empty string.
    const char* expected;
  } cases[] = {
      {"", kBoth},
      {"glibc.malloc.arena_max=2",
       "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072:"
       "glibc.malloc.trim_threshold=131072"},
      // A size the user chose stays theirs.
      {"glibc.malloc.trim_threshold=0",
       "glibc.malloc.trim_threshold=0:"
       "glibc.malloc.mmap_threshold=131072"},
      {"glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=1",
       "glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=1"},
      // A name that only begins like one of them is another tunable.
      {"glibc.malloc.mmap_threshold_x=1",
       "glibc.malloc.mmap_threshold_x=1:glibc.malloc.mmap_threshold=131072:"
       "glibc.malloc.trim_threshold=131072"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(with_prompt_memory_return(c.current), c.expected) << c.current;
}

}  // namespace
}  // namespace wendle::platform
