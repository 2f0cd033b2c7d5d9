// The agent's conversations, runs and outputs as the sidecar keeps them for an editor session: the
// current conversation, and the six actions of the agent panel (list, create, read and delete
// conversations, cancel a run, read an output's report). Each is one request through the router
// (285 s); the shell keeps nothing of them.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/agent_records.hpp"

namespace wendle::commands {

inline constexpr std::chrono::seconds kAgentConversationDeadline{285};

// The session's current conversation. "agent_session_invalid" for a malformed session id (before
// anything is sent), "agent_response_invalid" for a reply that is no ConversationHistory; the
// sidecar start's and the router's codes pass through. Blocks: worker threads only.
[[nodiscard]] base::Result<types::ConversationHistory> fetch_current_agent_conversation(
    const SidecarAccess& sidecar, std::string_view session_id);

// The sidecar's reply to one action, as one JSON value. Checked before anything is sent, in this
// order: the session id, a given item id (both "agent_session_invalid", for every action), the
// action ("agent_request_invalid" unless exactly one of "list", "create", "history", "delete",
// "cancel", "output"), an item for the four actions that need one ("agent_session_invalid").
// "agent_response_invalid" for a reply that is not one JSON value. Blocks: worker threads only.
[[nodiscard]] base::Result<base::JsonValue> request_agent_item(
    const SidecarAccess& sidecar, std::string_view session_id, std::string_view action,
    const std::optional<std::string>& item_id);

}  // namespace wendle::commands
