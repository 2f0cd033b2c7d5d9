// Where the agent's requests to the maker go, and the HTTP client they go through.
//
// The agent API base is the maker's API base with every trailing "/" removed, then "/api/agent";
// the ticket, renewal, finish and model addresses lie below it, and the sidecar's agent is handed
// the same base as its gateway. Each agent command makes its own client: 15 s for a whole request
// (connecting, sending and reading), redirects handed back as their status, never followed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/maker_api/http_client_settings.hpp"

namespace wendle::services::agent {

struct AgentApi {
  std::string base;  // the agent API base, also the sidecar's gatewayBaseUrl
  std::string model_ticket;
  std::string renew;
  std::string finish;
  std::string models;
};

// The addresses below `api_base_url` (the maker's API base as configured, used as it stands: an
// empty or relative base gives addresses that are never sent).
AgentApi agent_api(std::string_view api_base_url);

maker_api::HttpClientSettings agent_http_client_settings();

// A client with `settings`; "agent_network_failed" when the HTTP library cannot be set up.
[[nodiscard]] base::Result<std::shared_ptr<const maker_api::HttpClient>> make_agent_http_client(
    maker_api::HttpClientSettings settings = agent_http_client_settings());

}  // namespace wendle::services::agent
