/*
 * Sends one stage of a session's watermark work to the sidecar and waits for the JSON reply. The
 * public function copies its arguments into a worker job, and the job checks them, obtains a
 * client, builds the route and posts. The poster wraps the same function for services that know
 * neither the application nor the sidecar state.
 */
#include "commands/paid_model/post_watermark_ai_stage.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "app/application.hpp"
#include "app/dispatch/run_in_own_job.hpp"
#include "base/path_safe_id.hpp"
#include "commands/command_frame.hpp"
#include "editor/router/session_route_path.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::commands {
namespace {

namespace paid = services::paid_model;

constexpr std::chrono::seconds kStageDeadline{60};
// The stage becomes a segment of the route, so only these five names get through; a new stage must
// be added here too, or it is refused.
constexpr std::array<std::string_view, 5> kStages = {kAiPrepareStage, kAiInspectStage,
                                                     kAiBeginStage, kAiAcceptStage, kAiFailStage};

base::Result<base::JsonValue> post_stage(const SidecarAccess& sidecar,
                                         const std::string& session_id, const std::string& stage,
                                         const base::JsonValue& body) {
  // Both checks come before sidecar_client, so a bad request starts nothing: a session id such as
  // "a/b" ends here.
  if (!base::is_path_safe_id(session_id))
    return base::fail(paid::kWatermarkAiRequestInvalid, "the session id is not an id");
  if (std::ranges::find(kStages, stage) == kStages.end())
    return base::fail(paid::kWatermarkAiRequestInvalid, "no such stage");
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto path = editor::router::session_route_path(session_id, {"watermarks", stage});
  if (!path) return base::fail(paid::kWatermarkAiRequestInvalid, "the stage is no path segment");
  return value_reply(
      send_route(*client,
                 {.method = "POST", .path = *path, .body = &body, .deadline = kStageDeadline}),
      paid::kWatermarkResponseInvalid);
}

}  // namespace

base::Result<base::JsonValue> post_watermark_ai_stage(Application& app,
                                                      app::EditorSidecarState& sidecar,
                                                      std::string_view session_id,
                                                      std::string_view stage,
                                                      base::JsonValue body) {
  // The job may outlast its caller, so it owns its strings and body; views captured as they came
  // could dangle.
  std::optional<base::Result<base::JsonValue>> posted =
      app::run_in_own_job<base::Result<base::JsonValue>>(
          app.workers(), [access = borrow_sidecar(app, sidecar), session = std::string(session_id),
                          stage = std::string(stage), body = std::move(body)] {
            return post_stage(access, session, stage, body);
          });
  // An empty optional means the job gave no result at all. An error from post_stage is a result
  // and is returned unchanged below.
  if (!posted) return base::fail(paid::kWatermarkAiRequestFailed);
  return std::move(*posted);
}

services::paid_model::PostAiStage ai_stage_poster(Application& app,
                                                  app::EditorSidecarState& sidecar) {
  return
      [&app, &sidecar](std::string_view session_id, std::string_view stage, base::JsonValue body) {
        return post_watermark_ai_stage(app, sidecar, session_id, stage, std::move(body));
      };
}

}  // namespace wendle::commands
