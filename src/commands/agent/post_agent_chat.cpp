/*
 * Turns the input of one agent run into a JSON body and sends it to the sidecar as a single
 * blocking POST. The steps run in order and the first failure is the answer, so an error from
 * starting the sidecar comes back before any path or body is built.
 */
#include "commands/agent/post_agent_chat.hpp"

#include <utility>

#include "editor/router/session_route_path.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::commands {
base::JsonValue agent_chat_body(const AgentRunInput& input) {
  base::JsonValue history = base::JsonValue::array();
  for (const types::ChatTurn& turn : input.history)
    history.push_back(types::RecordIo<types::ChatTurn>::to_value(turn));
  base::JsonValue body = base::JsonValue::object();
  body["question"] = input.question;
  body["history"] = std::move(history);
  body["conversationId"] = json_or_null(input.conversation_id);
  // Written out because json_or_null builds the JSON value straight from the optional's content,
  // while a selection has to go through its record codec.
  body["selection"] = input.selection
                          ? types::RecordIo<types::AgentSelection>::to_value(*input.selection)
                          : base::JsonValue();
  body["ticket"] = input.ticket;
  body["requestId"] = input.request_id;
  body["model"] = input.model;
  body["maxInputTokens"] = input.max_input_tokens;
  body["maxOutputTokens"] = input.max_output_tokens;
  body["gatewayBaseUrl"] = input.gateway_base_url;
  body["watermarkAiGrant"] = json_or_null(input.watermark_ai_grant);
  return body;
}

services::agent::AgentRunOutcome post_agent_chat(const SidecarAccess& sidecar,
                                                 const AgentRunInput& input) {
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto path = editor::router::session_route_path(input.session_id, {"agent", "chat"});
  if (!path) return base::fail(std::move(path.error()));
  // RouteCall holds only a pointer to the body and a view of the path, so both must stay in locals
  // until send_route returns.
  const base::JsonValue body = agent_chat_body(input);
  return value_reply(
      send_route(*client,
                 {.method = "POST", .path = *path, .body = &body, .deadline = kAgentChatDeadline}),
      services::agent::kAgentResponseInvalid);
}

}  // namespace wendle::commands
