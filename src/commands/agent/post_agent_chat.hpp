// The agent run of one chat: the question, the history, the model ticket and the gateway posted to
// the sidecar's agent route as one long request, which starts the agent's task, follows it to its
// end (its progress reaching the front end as "sidecar-task" events) and answers its final reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "commands/command_frame.hpp"
#include "services/agent/agent_lease.hpp"
#include "types/agent_records.hpp"

namespace wendle::commands {

// Not 300 s: the route answers before the front end's own wait runs out.
inline constexpr std::chrono::seconds kAgentChatDeadline{285};

// What the chat hands its run; the run owns it.
struct AgentRunInput {
  std::string session_id;  // checked by the chat
  std::string question;
  std::vector<types::ChatTurn> history;
  std::optional<std::string> conversation_id;
  std::optional<types::AgentSelection> selection;
  std::string ticket;
  std::string request_id;
  std::string model;
  std::uint64_t max_input_tokens = 0;
  std::uint64_t max_output_tokens = 0;
  std::string gateway_base_url;
  // The binding object of a watermark-AI grant bound to the chat; none without one.
  std::optional<base::JsonValue> watermark_ai_grant;
};

// The route's body: exactly the eleven members, an absent optional one as null.
base::JsonValue agent_chat_body(const AgentRunInput& input);

// The sidecar's final reply as one JSON value, unexamined. The codes of the sidecar start and of
// the router pass through unchanged; a reply that is not one JSON value is
// "agent_response_invalid". Blocks until the run has ended: worker threads only.
[[nodiscard]] services::agent::AgentRunOutcome post_agent_chat(const SidecarAccess& sidecar,
                                                               const AgentRunInput& input);

}  // namespace wendle::commands
