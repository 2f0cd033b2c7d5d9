// The checks of a chat's arguments, made before anything is sent, in this order, the first failure
// deciding: the question ("agent_question_invalid" when it is empty or Unicode white space only;
// it is sent as given, not trimmed), the model configuration ("agent_model_unavailable" unless
// positive), the history ("agent_request_invalid": an even number of at most 8 turns whose roles
// run "user", "assistant", ... exactly, each content not blank and at most 1000 characters), and
// the session id ("agent_session_invalid" unless 1 to 128 ASCII letters, digits, "-" and "_").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "types/agent_records.hpp"

namespace wendle::services::agent {

inline constexpr std::size_t kMaxHistoryTurns = 8;
inline constexpr std::size_t kMaxTurnCharacters = 1000;  // Unicode scalar values, not bytes

[[nodiscard]] base::Result<> check_agent_chat_request(std::string_view question,
                                                      std::int64_t config_id,
                                                      const std::vector<types::ChatTurn>& history,
                                                      std::string_view session_id);

}  // namespace wendle::services::agent
