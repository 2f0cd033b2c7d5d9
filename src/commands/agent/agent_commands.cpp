/*
 * Answers the front end's agent calls by passing them to the agent functions and services, and
 * turning what comes back into JSON. History, manage, preview, export and cancel each pack a
 * borrowed sidecar handle and their own strings into a closure, which run_agent_body runs as a
 * job. The chat goes whole to run_agent_chat, the model list is fetched without such a job, and a
 * link is opened through run_task_body under its own failure code. Export and cancel require a
 * login before their job starts. Failures leave through base::fail; successes become a record, a
 * JSON text or null.
 */
#include "commands/agent/agent_commands.hpp"

#include <utility>

#include "app/account/account_gate.hpp"
#include "app/app_errors.hpp"
#include "app/shell/link_openers.hpp"
#include "app/states/api_base_url.hpp"
#include "base/json_writer.hpp"
#include "commands/agent/agent_chat.hpp"
#include "commands/agent/agent_conversations.hpp"
#include "commands/agent/agent_extract_export.hpp"
#include "commands/agent/agent_extract_preview.hpp"
#include "commands/command_frame.hpp"
#include "services/agent/agent_api.hpp"
#include "services/agent/agent_errors.hpp"
#include "services/agent/agent_link.hpp"
#include "services/agent/agent_models.hpp"

namespace wendle::commands {
namespace {

namespace agent = services::agent;

// Goes through the writer so that quotes and escapes follow JSON: the text abc comes out as five
// characters, its quotes included. JsonText is taken as finished JSON, so raw text must not be put
// into it directly.
JsonResult json_string(std::string_view text) {
  base::JsonWriter writer;
  writer.string_value(text);
  return JsonText{std::move(writer).take()};
}

// The body as a job of its own; one that ends without an answer is "agent_sidecar_failed".
JsonResult run_agent_body(Application& app, std::move_only_function<JsonResult()> body) {
  // The body is moved on because a std::move_only_function cannot be copied; the caller's closure
  // is spent after this call.
  return run_task_body(app, agent::kAgentSidecarFailed, std::move(body));
}

}  // namespace

JsonResult editor_agent_chat(Application& app, app::AuthState& auth, app::AgentAiGrants& grants,
                             app::EditorSidecarState& state, std::string session_id,
                             std::string question, std::int64_t config_id,
                             std::vector<types::ChatTurn> history,
                             std::optional<std::string> conversation_id,
                             std::optional<types::AgentSelection> selection) {
  // No job is started here, unlike in the sidecar commands below. The designated initializers must
  // stay in the order in which AgentChatRequest declares its fields, or the code does not compile.
  return run_agent_chat(app, auth, grants, state,
                        AgentChatRequest{.session_id = std::move(session_id),
                                         .question = std::move(question),
                                         .config_id = config_id,
                                         .history = std::move(history),
                                         .conversation_id = std::move(conversation_id),
                                         .selection = std::move(selection)});
}

JsonResult editor_agent_models(Application& app, app::AuthState& auth) {
  auto token = services::account::read_auth_token(app::auth_token_storage(app, auth));
  // A missing token and an empty one end alike, before a client is made or a request sent.
  if (!token || token->empty()) return base::fail(agent::kAgentLoginRequired);
  auto client = agent::make_agent_http_client();
  // The client comes as a result around a pointer, hence the double dereference below: one step
  // for the result, one for the pointer. This check has to come before both.
  if (!client) return base::fail(std::move(client.error()));
  const agent::AgentApi api = agent::agent_api(app::api_base_url_from_environment());
  auto models = agent::fetch_agent_models(**client, api.models, *token);
  if (!models) return base::fail(std::move(models.error()));
  return JsonText{agent::agent_models_json(*models)};
}

JsonResult editor_agent_open_link(Application& app, std::string url) {
  // Checked before a job is started, so a refused link costs no worker and keeps the checker's own
  // error code.
  auto link = agent::check_agent_link(url);
  if (!link) return base::fail(std::move(link.error()));
  // The opener runs, and is waited for, on a worker of its own.
  return run_task_body(app, app::kAgentLinkFailed, [link = std::move(*link)]() -> JsonResult {
    // Opens the value check_agent_link returned, not the text the front end sent; passing url here
    // would bypass whatever the check settled on.
    if (auto opened = app::open_with_explorer(link); !opened)
      return base::fail(std::move(opened.error()));
    return app::json_null();
  });
}

JsonResult editor_agent_history(Application& app, app::EditorSidecarState& state,
                                std::string session_id) {
  // The closure owns session_id because the fetch takes it as a view, which needs the text alive
  // until the request has ended. The sidecar handle is borrowed while the closure is built, before
  // the job runs.
  return run_agent_body(
      app, [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id)]() {
        auto history = fetch_current_agent_conversation(sidecar, session_id);
        // Both returns name JsonResult because this lambda declares no return type: deduction
        // needs the same type from each of them.
        if (!history) return JsonResult(base::fail(std::move(history.error())));
        return JsonResult(record_json(*history));
      });
}

JsonResult editor_agent_manage(Application& app, app::EditorSidecarState& state,
                               std::string session_id, std::string action,
                               std::optional<std::string> item_id) {
  return run_agent_body(app,
                        [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                         action = std::move(action), item_id = std::move(item_id)]() -> JsonResult {
                          // The action name and the optional item go on unchecked;
                          // request_agent_item tests both before it sends anything, and an absent
                          // item stays distinct from an empty one.
                          auto reply = request_agent_item(sidecar, session_id, action, item_id);
                          if (!reply) return base::fail(std::move(reply.error()));
                          return JsonText{base::write_json(*reply)};
                        });
}

JsonResult editor_agent_extract_preview(Application& app, app::EditorSidecarState& state,
                                        std::string session_id, std::string output_id,
                                        std::uint64_t page_number) {
  return run_agent_body(app,
                        [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                         output_id = std::move(output_id), page_number]() -> JsonResult {
                          auto image = fetch_agent_extract_preview(sidecar, session_id, output_id,
                                                                   page_number);
                          if (!image) return base::fail(std::move(image.error()));
                          // The data URL is plain text, so it has to be quoted as a JSON string
                          // before it can be a reply.
                          return json_string(*image);
                        });
}

JsonResult editor_agent_extract_export(Application& app, app::AuthState& auth,
                                       app::EditorSidecarState& state, std::string session_id,
                                       std::string output_id, std::string sha256) {
  // Tested outside the job, so without a login neither the sidecar handle is borrowed nor the save
  // dialog opened.
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  return run_agent_body(
      app,
      [&app, sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       output_id = std::move(output_id), sha256 = std::move(sha256)]() -> JsonResult {
        auto exported = export_agent_extract(app, sidecar, session_id, output_id, sha256);
        if (!exported) return base::fail(std::move(exported.error()));
        // Two layers are opened in turn: the outer result holds an error or an answer, the inner
        // optional is empty when the user closed the dialog. Dereferencing twice without this test
        // would read an empty optional.
        if (!*exported) return app::json_null();
        return record_json(**exported);
      });
}

JsonResult editor_agent_extract_cancel(Application& app, app::AuthState& auth,
                                       app::EditorSidecarState& state, std::string session_id,
                                       std::string output_id) {
  // The same gate as for the export, ahead of the job, so a signed-out call sends no cancel
  // request.
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  return run_agent_body(app,
                        [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                         output_id = std::move(output_id)]() -> JsonResult {
                          if (auto cancelled = cancel_agent_extract(sidecar, session_id, output_id);
                              !cancelled)
                            return base::fail(std::move(cancelled.error()));
                          // Success carries no data; null tells the front end that the sidecar
                          // took the request.
                          return app::json_null();
                        });
}

}  // namespace wendle::commands
