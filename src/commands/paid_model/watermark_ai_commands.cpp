/*
 * Joins the watermark panel to the metered service: each command hands over the account's token
 * storage and a poster for sidecar stages, then writes the service's value as JSON or passes its
 * error on. A send presupposes a plan, which the prepare command creates.
 */
#include "commands/paid_model/watermark_ai_commands.hpp"

#include "app/account/account_gate.hpp"
#include "commands/paid_model/json_value_answer.hpp"
#include "commands/paid_model/post_watermark_ai_stage.hpp"
#include "services/paid_model/metered_call.hpp"
#include "services/paid_model/watermark_ai_plan.hpp"

namespace wendle::commands {

namespace paid = services::paid_model;

JsonResult watermark_ai_prepare(Application& app, app::AuthState& auth,
                                app::EditorSidecarState& sidecar, std::string session_id,
                                types::AiPreparation request) {
  return json_value_answer(paid::prepare_watermark_ai_plan(
      app::auth_token_storage(app, auth), ai_stage_poster(app, sidecar), session_id, request));
}

JsonResult watermark_ai_send(Application& app, app::AuthState& auth,
                             app::EditorSidecarState& sidecar, std::string session_id,
                             types::AiSend request) {
  const services::account::AuthTokenStorage storage = app::auth_token_storage(app, auth);
  const paid::MeteredCallContext context{.storage = storage,
                                         .post_stage = ai_stage_poster(app, sidecar)};
  // The null last argument stands for the absent grant. The context is a local of this frame, so
  // it must not be used after the call returns.
  return json_value_answer(paid::call_paid_model(context, session_id, request, nullptr));
}

}  // namespace wendle::commands
