// The managed state of the broker that grants the sidecar's watermark agent metered model calls.
// Its tables arrive with the metered model service; the shell registers it empty.
#pragma once

namespace wendle::app {

struct AgentAiGrants {
  AgentAiGrants() = default;
  AgentAiGrants(const AgentAiGrants&) = delete;
  AgentAiGrants& operator=(const AgentAiGrants&) = delete;
};

}  // namespace wendle::app
