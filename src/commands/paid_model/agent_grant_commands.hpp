// The commands of the grants broker: granting one metered call of a plan to the sidecar's agent
// (a task, which asks the maker's API and the sidecar), and the grant's status, which also
// revokes (on the main thread, never waiting on the network or the sidecar).
#pragma once

#include <string>

#include "commands/command_results.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_ai_grants {
class AgentAiGrants;
}  // namespace wendle::services::paid_ai_grants

namespace wendle::app {
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The new grant's status object. Errors: those of services::paid_ai_grants::grant_agent_ai, the
// inspection's being those of post_watermark_ai_stage.
JsonResult watermark_ai_agent_grant(Application& app,
                                    services::paid_ai_grants::AgentAiGrants& grants,
                                    app::AuthState& auth, app::EditorSidecarState& sidecar,
                                    std::string session_id, types::GrantRequest request);

// The grant's status object. Errors: those of query_agent_ai_grant.
JsonResult watermark_ai_agent_grant_status(Application& app,
                                           services::paid_ai_grants::AgentAiGrants& grants,
                                           app::AuthState& auth, std::string session_id,
                                           std::string grant_id, bool revoke);

}  // namespace wendle::commands
