/*
 * Connects the front end's grant commands to the grants broker, building what the broker needs
 * from the application's states and turning its value or error into the command's result. A new
 * grant also receives a callback through which the broker can post the inspection stage to the
 * sidecar; the status query receives none.
 */
#include "commands/paid_model/agent_grant_commands.hpp"

#include "app/account/account_gate.hpp"
#include "commands/paid_model/json_value_answer.hpp"
#include "commands/paid_model/post_watermark_ai_stage.hpp"
#include "services/paid_ai_grants/grant_commands.hpp"

namespace wendle::commands {

namespace grants_service = services::paid_ai_grants;

JsonResult watermark_ai_agent_grant(Application& app, grants_service::AgentAiGrants& grants,
                                    app::AuthState& auth, app::EditorSidecarState& sidecar,
                                    std::string session_id, types::GrantRequest request) {
  const services::account::AuthTokenStorage storage = app::auth_token_storage(app, auth);
  const grants_service::GrantCommandContext context{
      .grants = grants,
      .storage = storage,
      .inspect = [&app, &sidecar](const std::string& session, base::JsonValue body) {
        // The callback holds `app` and `sidecar` by reference, so it is valid only as long as both
        // are; the body is moved on, not copied.
        return post_watermark_ai_stage(app, sidecar, session, kAiInspectStage, std::move(body));
      }};
  return json_value_answer(grants_service::grant_agent_ai(context, session_id, request));
}

JsonResult watermark_ai_agent_grant_status(Application& app, grants_service::AgentAiGrants& grants,
                                           app::AuthState& auth, std::string session_id,
                                           std::string grant_id, bool revoke) {
  return json_value_answer(grants_service::query_agent_ai_grant(
      grants, app::auth_token_storage(app, auth), session_id, grant_id, revoke));
}

}  // namespace wendle::commands
