/*
 * Translates conversation requests into single sidecar calls and parses the replies. The current
 * conversation has a fixed route and comes back as a typed record; the other actions are looked up
 * in a table that supplies method, path and item rule, and come back as plain JSON. Ids are
 * checked before they become path segments, and a refused path is reported as an invalid session.
 */
#include "commands/agent/agent_conversations.hpp"

#include <array>
#include <string>
#include <vector>

#include "base/path_safe_id.hpp"
#include "editor/router/session_route_path.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::commands {
namespace {

namespace agent = services::agent;

struct AgentAction {
  std::string_view name;
  // Also decides the body: "POST" sends an empty object, the other methods send none.
  std::string_view method;
  std::string_view collection;  // the path segment after "agent"
  // Where this is false, an item that was given is still checked for its form but left out of the
  // path.
  bool needs_item;
  std::string_view after_item;  // a last segment after the item, or none
};

// "history" and "delete" share one path and differ by method alone, as do "list" and "create". A
// new row is reachable by its name without further code.
constexpr std::array kActions = {
    AgentAction{"list", "GET", "sessions", false, {}},
    AgentAction{"create", "POST", "sessions", false, {}},
    AgentAction{"history", "GET", "sessions", true, {}},
    AgentAction{"delete", "DELETE", "sessions", true, {}},
    AgentAction{"cancel", "POST", "runs", true, "cancel"},
    AgentAction{"output", "GET", "outputs", true, {}},
};

// The match is exact, so "List" finds nothing. The pointer refers to the constant table and stays
// valid after the return.
const AgentAction* find_action(std::string_view name) {
  for (const AgentAction& action : kActions) {
    if (action.name == name) return &action;
  }
  return nullptr;
}

// "cancel" with item r1 gives the segments agent, runs, r1, cancel; "list" gives agent, sessions.
base::Result<std::string> action_path(std::string_view session_id, const AgentAction& action,
                                      std::string_view item) {
  std::vector<std::string_view> rest{"agent", action.collection};
  if (action.needs_item) rest.push_back(item);
  if (!action.after_item.empty()) rest.push_back(action.after_item);
  auto path = editor::router::session_route_path(session_id, rest);
  if (!path) return base::fail(agent::kAgentSessionInvalid);
  return path;
}

}  // namespace

base::Result<types::ConversationHistory> fetch_current_agent_conversation(
    const SidecarAccess& sidecar, std::string_view session_id) {
  if (!base::is_path_safe_id(session_id)) return base::fail(agent::kAgentSessionInvalid);
  auto path = editor::router::session_route_path(session_id, {"agent", "current"});
  if (!path) return base::fail(agent::kAgentSessionInvalid);
  // Errors of the request and of the parse come out of one result; the last argument is the code
  // for a reply that does not parse.
  return record_reply(
      route_to_sidecar(sidecar,
                       {.method = "GET", .path = *path, .deadline = kAgentConversationDeadline}),
      &types::parse_conversation_history, agent::kAgentResponseInvalid);
}

base::Result<base::JsonValue> request_agent_item(const SidecarAccess& sidecar,
                                                 std::string_view session_id,
                                                 std::string_view action_name,
                                                 const std::optional<std::string>& item_id) {
  if (!base::is_path_safe_id(session_id)) return base::fail(agent::kAgentSessionInvalid);
  if (item_id && !base::is_path_safe_id(*item_id)) return base::fail(agent::kAgentSessionInvalid);
  const AgentAction* action = find_action(action_name);
  if (action == nullptr) return base::fail(agent::kAgentRequestInvalid);
  if (action->needs_item && !item_id) return base::fail(agent::kAgentSessionInvalid);
  // The fallback "" is never used as a segment: an action that needs an item has already been
  // refused without one.
  auto path = action_path(session_id, *action, item_id.value_or(""));
  if (!path) return base::fail(std::move(path.error()));
  const bool posts = action->method == "POST";
  // A named object, because the request holds a pointer to it that must stay valid throughout the
  // call.
  const base::JsonValue empty = base::JsonValue::object();
  return value_reply(route_to_sidecar(sidecar, {.method = action->method,
                                                .path = *path,
                                                .body = posts ? &empty : nullptr,
                                                .deadline = kAgentConversationDeadline}),
                     agent::kAgentResponseInvalid);
}

}  // namespace wendle::commands
