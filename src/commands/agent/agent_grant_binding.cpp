/*
 * Connects the grant service to the running application by filling a context with callbacks and
 * passing it on. The callbacks read the login token, post the inspect stage, make the metered
 * model call, report shutdown and start background work; the service decides when to use them.
 */
#include "commands/agent/agent_grant_binding.hpp"

#include <atomic>
#include <utility>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "commands/paid_model/post_watermark_ai_stage.hpp"
#include "services/paid_model/metered_call.hpp"

namespace wendle::commands {

std::optional<services::agent::BoundAgentAiGrant> bind_agent_ai_grant(
    app::Application& app, app::AuthState& auth, app::AgentAiGrants& grants,
    app::EditorSidecarState& sidecar, std::string_view session_id, std::string_view run_id) {
  namespace paid = services::paid_model;
  // The claim service outlives the chat: what it uses of the account store is its own copy.
  const services::account::AuthTokenStorage storage = app::auth_token_storage(app, auth);
  // Callbacks that need the token hold a copy of storage, while app and sidecar are held by
  // reference and must outlive any job that still uses these callbacks. auth is captured by none
  // of them.
  const services::agent::GrantBindingContext context{
      .grants = grants,
      .read_login_token = [storage] { return services::account::read_auth_token(storage); },
      .inspect =
          [&app, &sidecar](std::string_view session, base::JsonValue body) {
            return post_watermark_ai_stage(app, sidecar, session, kAiInspectStage, std::move(body));
          },
      .call_paid_model =
          [&app, &sidecar, storage](const std::string& session, const types::AiSend& request,
                                    const std::atomic<bool>& revoked) {
            const paid::MeteredCallContext call{.storage = storage,
                                                .post_stage = ai_stage_poster(app, sidecar)};
            // The flag goes in by address, so the model call can see a revocation that happens
            // after it has begun.
            return paid::call_paid_model(call, session, request, &revoked);
          },
      .program_ending = [&sidecar] { return sidecar.shutting_down.is_set(); },
      .start_detached =
          [&app](std::move_only_function<void()> job) {
            return app.workers().submit(std::move(job));
          }};
  return services::agent::bind_agent_ai_grant(context, session_id, run_id);
}

}  // namespace wendle::commands
