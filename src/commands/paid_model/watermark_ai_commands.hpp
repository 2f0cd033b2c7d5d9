// The watermark AI panel's commands: preparing a plan of one analysis for a model offer, and the
// one metered model call of a plan within a fee budget. Both run as tasks and reach the maker's
// metered API as the signed-in account and the sidecar through its watermark-AI stages.
#pragma once

#include <string>

#include "commands/command_results.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::app {
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The plan's manifest as the sidecar answered it. Errors: those of
// services::paid_model::prepare_watermark_ai_plan.
JsonResult watermark_ai_prepare(Application& app, app::AuthState& auth,
                                app::EditorSidecarState& sidecar, std::string session_id,
                                types::AiPreparation request);

// The call's result object. Errors: those of services::paid_model::call_paid_model, called
// without a grant.
JsonResult watermark_ai_send(Application& app, app::AuthState& auth,
                             app::EditorSidecarState& sidecar, std::string session_id,
                             types::AiSend request);

}  // namespace wendle::commands
