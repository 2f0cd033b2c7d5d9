// The frame every editor command shares: which ids may enter a route path, and the task form's
// answer for a body that ends without a result.
#include "commands/command_frame.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace command_frame_test {

// The accepted id of 128 characters and the refused one of 129 fix the length limit from both
// sides.
TEST(CommandFrameIds, OnlyShortIdsOfLettersDigitsDashAndUnderscoreEnterAPath) {
  const std::string longest(128, 'a');
  for (const std::string id : {"session-1", "A_b-9", longest.c_str()}) {
    EXPECT_TRUE(check_route_id(id, "refused")) << id;
  }
  // Besides the empty and the overlong id, these hold a slash, dots, a space, a percent escape and
  // a letter outside ASCII (two UTF-8 bytes), which could change or break the route path.
  for (const std::string& id :
       std::vector<std::string>{"", longest + "a", "a/b", "..", "a b", "a%2F", "\xc3\xa9"}) {
    EXPECT_FALSE(check_route_id(id, "refused")) << id;
  }
  auto refused = check_route_id("a/b", "editor_pages_request_invalid");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "editor_pages_request_invalid");
}

class CommandFrameTask : public CommandFixture {};

// An exception is turned into the code handed to run_task_body, so its text "broken" does not
// become the answer's code, while an error the body returns keeps its own. The last call shows
// that a throw leaves the application able to run further bodies.
TEST_F(CommandFrameTask, ABodyThatThrowsAnswersTheFailedCodeAndTheNextBodyRuns) {
  auto thrown = run_task_body(app(), "editor_pages_failed",
                              []() -> JsonResult { throw std::runtime_error("broken"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code, "editor_pages_failed");

  auto failed = run_task_body(app(), "editor_pages_failed",
                              []() -> JsonResult { return base::fail("editor_page_invalid"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "editor_page_invalid") << "a body's own error passes unchanged";

  auto next =
      run_task_body(app(), "editor_pages_failed", [] { return JsonResult{JsonText{"[]"}}; });
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "[]");
}

}  // namespace command_frame_test
}  // namespace wendle::commands::test
