/*
 * Checks a chat's arguments in a chain of early returns, each failure mapped to its own error
 * code; nothing is altered or kept.
 */
#include "services/agent/agent_chat_checks.hpp"

#include "base/path_safe_id.hpp"
#include "base/utf8.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::services::agent {
namespace {

bool blank(std::string_view text) { return base::trim_unicode_whitespace(text).empty(); }

// Steps by the byte length of each decoded character, so a two-byte "é" counts once. The loop ends
// only if every reported length is at least 1.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += base::decode_utf8(text, at).length) ++count;
  return count;
}

bool acceptable_history(const std::vector<types::ChatTurn>& history) {
  // An empty history passes, since 0 is even and the loop is skipped. An even count also means
  // that the last turn is the assistant's, so the new question continues the alternation.
  if (history.size() % 2 != 0 || history.size() > kMaxHistoryTurns) return false;
  for (std::size_t i = 0; i < history.size(); ++i) {
    const types::ChatTurn& turn = history[i];
    if (turn.role != (i % 2 == 0 ? "user" : "assistant")) return false;
    if (blank(turn.content) || character_count(turn.content) > kMaxTurnCharacters) return false;
  }
  return true;
}

}  // namespace

base::Result<> check_agent_chat_request(std::string_view question, std::int64_t config_id,
                                        const std::vector<types::ChatTurn>& history,
                                        std::string_view session_id) {
  if (blank(question)) return base::fail(kAgentQuestionInvalid);
  if (config_id <= 0) return base::fail(kAgentModelUnavailable);
  if (!acceptable_history(history)) return base::fail(kAgentRequestInvalid);
  if (!base::is_path_safe_id(session_id)) return base::fail(kAgentSessionInvalid);
  return {};
}

}  // namespace wendle::services::agent
