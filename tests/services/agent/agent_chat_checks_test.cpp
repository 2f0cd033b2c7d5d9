// The checks of a chat's arguments, one table: what passes, what each rule refuses, and which
// rule decides when several are broken.
#include "services/agent/agent_chat_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle::services::agent {
namespace agent_chat_checks_test {

using types::ChatTurn;

// Roles alternate from "user", so an even count ends with the assistant: turns(2) is user,
// assistant. Every turn gets the same content.
std::vector<ChatTurn> turns(std::size_t count, std::string content = "hello") {
  std::vector<ChatTurn> history;
  for (std::size_t i = 0; i < count; ++i)
    history.push_back({.role = i % 2 == 0 ? "user" : "assistant", .content = content});
  return history;
}

// Counts characters and not bytes: 1000 times a three-byte character gives 3000 bytes.
std::string utf8_times(std::string_view character, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += character;
  return text;
}

// Turns a pass into "ok", so that one column of the table can state either outcome.
std::string code_of(const base::Result<>& result) { return result ? "ok" : result.error().code; }

TEST(AgentChatChecks, EachRuleRefusesWithItsCodeInOrder) {
  // The defaults make up a request that passes, with an empty history. A row sets only what it
  // breaks or stretches, so its code can be traced to that member; the last row breaks two rules
  // to show that the question is judged before the session.
  struct Case {
    const char* what;
    std::string question = "What is on page 2?";
    std::int64_t config_id = 1;
    std::vector<ChatTurn> history;
    std::string session = "session-1";
    const char* code;
  };
  std::vector<ChatTurn> assistant_first = turns(2);
  // Still two alternating turns, so only the wrong first speaker can be the cause of the refusal.
  std::swap(assistant_first[0].role, assistant_first[1].role);
  std::vector<ChatTurn> capital_role = turns(2);
  capital_role[0].role = "User";
  // Limits are tried from both sides: 1000 characters pass and 1001 do not, a session of 128 bytes
  // passes and one of 129 does not. The row with 3000 bytes of content passes because content is
  // measured in characters. The blank question includes U+3000, a space outside ASCII, so trimming
  // ASCII spaces alone would let it through.
  const std::vector<Case> cases = {
      {.what = "all well", .code = "ok"},
      {.what = "spaces around the question", .question = "  why?  ", .code = "ok"},
      {.what = "blank question", .question = " \t\u3000\n", .code = "agent_question_invalid"},
      {.what = "empty question", .question = "", .code = "agent_question_invalid"},
      {.what = "config 0", .config_id = 0, .code = "agent_model_unavailable"},
      {.what = "config -5", .config_id = -5, .code = "agent_model_unavailable"},
      {.what = "eight turns", .history = turns(8), .code = "ok"},
      {.what = "one turn", .history = turns(1), .code = "agent_request_invalid"},
      {.what = "seven turns", .history = turns(7), .code = "agent_request_invalid"},
      {.what = "ten turns", .history = turns(10), .code = "agent_request_invalid"},
      {.what = "assistant first", .history = assistant_first, .code = "agent_request_invalid"},
      {.what = "role User", .history = capital_role, .code = "agent_request_invalid"},
      {.what = "blank content", .history = turns(2, "   "), .code = "agent_request_invalid"},
      {.what = "1000 characters", .history = turns(2, std::string(1000, 'a')), .code = "ok"},
      {.what = "1001 characters",
       .history = turns(2, std::string(1001, 'a')),
       .code = "agent_request_invalid"},
      {.what = "1000 three-byte characters",
       .history = turns(2, utf8_times("\u6587", 1000)),
       .code = "ok"},
      {.what = "128-byte session", .session = std::string(128, 's'), .code = "ok"},
      {.what = "129-byte session",
       .session = std::string(129, 's'),
       .code = "agent_session_invalid"},
      {.what = "empty session", .session = "", .code = "agent_session_invalid"},
      {.what = "session with a dot", .session = "a.b", .code = "agent_session_invalid"},
      {.what = "session with a slash", .session = "a/b", .code = "agent_session_invalid"},
      {.what = "session with a non-ASCII letter",
       .session = "s\u00e9ance",
       .code = "agent_session_invalid"},
      {.what = "empty question and bad session",
       .question = "",
       .session = "a/b",
       .code = "agent_question_invalid"},
  };
  for (const Case& c : cases) {
    // Compares codes as text and names the row on a mismatch; the remaining rows still run.
    EXPECT_EQ(code_of(check_agent_chat_request(c.question, c.config_id, c.history, c.session)),
              c.code)
        << c.what;
  }
}

}  // namespace agent_chat_checks_test
}  // namespace wendle::services::agent
