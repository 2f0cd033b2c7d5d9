// The thirteen unary operations of the agent's routes: conversations, memory, runs, outputs and
// extract candidates. Each sends one AgentService request and answers its reply as the front
// end's JSON. The reads carry no request id, so a failed read is answered at once; the changes
// carry the request's operation context, so a lost reply is looked up in the sidecar's operation
// record and the same request sent once more when the record allows it (never with an empty
// request id). Identifier segments are sent as they stand in the path.
//
// Each blocks for its calls; worker threads only.
#pragma once

#include <chrono>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// What an agent read acts on.
struct AgentRead {
  const sidecar::SidecarClient& client;
  const protocol::v2::SnapshotRef& snapshot;
  std::chrono::nanoseconds deadline;
};

// What an agent change acts on.
struct AgentChange {
  const sidecar::SidecarClient& client;
  const protocol::v2::OperationContext& context;
  std::chrono::nanoseconds deadline;
};

using AgentReply = base::Result<codec::ReplyText>;

// GET agent/sessions, agent/current, agent/memory.
[[nodiscard]] AgentReply route_agent_list_conversations(const AgentRead& read);
[[nodiscard]] AgentReply route_agent_get_current(const AgentRead& read);
[[nodiscard]] AgentReply route_agent_get_memory(const AgentRead& read);
// GET agent/sessions/{conversationId}, agent/runs/{runId}, agent/outputs/{outputId},
// agent/extract/{outputId}/status.
[[nodiscard]] AgentReply route_agent_get_history(const AgentRead& read, std::string_view item);
[[nodiscard]] AgentReply route_agent_get_run(const AgentRead& read, std::string_view item);
[[nodiscard]] AgentReply route_agent_get_output(const AgentRead& read, std::string_view item);
[[nodiscard]] AgentReply route_agent_get_extract(const AgentRead& read, std::string_view item);

// POST agent/sessions: the body is not read.
[[nodiscard]] AgentReply route_agent_create_conversation(const AgentChange& change);
// POST agent/memory: the whole body is the memory command ("sidecar_protocol_payload_invalid" and
// nothing sent when it is not exactly one, extra keys included).
[[nodiscard]] AgentReply route_agent_update_memory(const AgentChange& change,
                                                   const base::JsonValue& body);
// DELETE agent/sessions/{conversationId}; POST agent/runs/{runId}/cancel and
// agent/extract/{outputId}/cancel.
[[nodiscard]] AgentReply route_agent_delete_conversation(const AgentChange& change,
                                                         std::string_view item);
[[nodiscard]] AgentReply route_agent_cancel_run(const AgentChange& change, std::string_view item);
[[nodiscard]] AgentReply route_agent_cancel_extract(const AgentChange& change,
                                                    std::string_view item);
// POST agent/extract/{outputId}/export-result: `file` as the router built it, with the body's
// "status" (any string, unchanged; "sidecar_request_invalid" and nothing sent when it is not one).
[[nodiscard]] AgentReply route_agent_record_extract_export(
    const AgentChange& change, protocol::v2::AgentExtractConfirmRequest file,
    const base::JsonValue& body);

}  // namespace wendle::editor::router
