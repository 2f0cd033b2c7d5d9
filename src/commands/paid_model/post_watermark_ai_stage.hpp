// The one way the shell posts a watermark-AI stage ("ai-prepare", "ai-inspect", "ai-begin",
// "ai-accept", "ai-fail") of an editor session to the sidecar: through the router, as a job of
// its own that runs to its end whatever becomes of its caller.
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "commands/command_results.hpp"
#include "services/paid_model/watermark_ai_stages.hpp"

namespace wendle::app {
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

using services::paid_model::kAiAcceptStage;
using services::paid_model::kAiBeginStage;
using services::paid_model::kAiFailStage;
using services::paid_model::kAiInspectStage;
using services::paid_model::kAiPrepareStage;

// POSTs `body` to "/v1/editor/sessions/{session_id}/watermarks/{stage}" with a deadline of 60 s,
// starting the sidecar of `sidecar` when none runs, and waits for the route's reply as a
// JSON value. Errors: "watermark_ai_request_invalid" (a session id that is not 1 to 128 ASCII
// letters, digits, "-" and "_", or another stage; the sidecar is not started then), those of the
// sidecar manager and of the router, "watermark_response_invalid" (a reply that is not JSON),
// "watermark_ai_request_failed" (the job ended without a result). Worker threads only.
[[nodiscard]] base::Result<base::JsonValue> post_watermark_ai_stage(
    Application& app, app::EditorSidecarState& sidecar, std::string_view session_id,
    std::string_view stage, base::JsonValue body);

// post_watermark_ai_stage on `app` and `sidecar`, for the services that post stages (the metered
// call, the plan); both must outlive it.
services::paid_model::PostAiStage ai_stage_poster(Application& app,
                                                  app::EditorSidecarState& sidecar);

}  // namespace wendle::commands
