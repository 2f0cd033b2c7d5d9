// The AI agent's commands: the chat, the model list, links from answers, conversations, and the
// extracts an agent run builds (page previews, saving one as a PDF, cancelling one). Every body
// that reaches the sidecar runs as a job of its own; a job that ends without an answer is
// "agent_sidecar_failed". The agent's own codes, the sidecar manager's and the router's reach the
// front end unchanged. Blocks: task commands, worker threads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "app/states/agent_ai_grants.hpp"
#include "types/agent_records.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The run's final reply (see run_agent_chat).
[[nodiscard]] app::JsonResult editor_agent_chat(
    app::Application& app, app::AuthState& auth, app::AgentAiGrants& grants,
    app::EditorSidecarState& state, std::string session_id, std::string question,
    std::int64_t config_id, std::vector<types::ChatTurn> history,
    std::optional<std::string> conversation_id, std::optional<types::AgentSelection> selection);

// The account's agent models, [{"id","provider","model"}, ...] in the maker's order.
[[nodiscard]] app::JsonResult editor_agent_models(app::Application& app, app::AuthState& auth);

// Null once the browser was handed the link; "agent_link_invalid", "agent_link_failed".
[[nodiscard]] app::JsonResult editor_agent_open_link(app::Application& app, std::string url);

// {"conversationId": text or null, "messages": [...]}.
[[nodiscard]] app::JsonResult editor_agent_history(app::Application& app,
                                                   app::EditorSidecarState& state,
                                                   std::string session_id);

// The sidecar's reply to the action, keys in byte order.
[[nodiscard]] app::JsonResult editor_agent_manage(app::Application& app,
                                                  app::EditorSidecarState& state,
                                                  std::string session_id, std::string action,
                                                  std::optional<std::string> item_id);

// The page as a "data:image/png;base64,..." text.
[[nodiscard]] app::JsonResult editor_agent_extract_preview(app::Application& app,
                                                           app::EditorSidecarState& state,
                                                           std::string session_id,
                                                           std::string output_id,
                                                           std::uint64_t page_number);

// {"fileSize", "exportRecorded"}, or null when the user closed the save dialog. Without a
// signed-in account "auth_required" (or the account lookup's own error), and then no dialog opens.
[[nodiscard]] app::JsonResult editor_agent_extract_export(
    app::Application& app, app::AuthState& auth, app::EditorSidecarState& state,
    std::string session_id, std::string output_id, std::string sha256);

// Null. Needs a signed-in account as the export does.
[[nodiscard]] app::JsonResult editor_agent_extract_cancel(app::Application& app,
                                                          app::AuthState& auth,
                                                          app::EditorSidecarState& state,
                                                          std::string session_id,
                                                          std::string output_id);

}  // namespace wendle::commands
