// The managed state of the broker that grants the sidecar's watermark agent metered model calls
// (services/paid_ai_grants). Registered empty at start-up, before the account state, and kept
// until the process ends.
#pragma once

#include "services/paid_ai_grants/agent_ai_grants.hpp"

namespace wendle::app {

using AgentAiGrants = services::paid_ai_grants::AgentAiGrants;

}  // namespace wendle::app
