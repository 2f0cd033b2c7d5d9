/*
 * Joins the agent's request addresses as plain text and makes the HTTP client, recasting a failed
 * client setup as the agent's own network error.
 */
#include "services/agent/agent_api.hpp"

#include <chrono>

#include "services/agent/agent_errors.hpp"

namespace wendle::services::agent {

AgentApi agent_api(std::string_view api_base_url) {
  while (api_base_url.ends_with('/')) api_base_url.remove_suffix(1);
  // A base of "x/v1//" becomes "x/v1/api/agent"; with its trailing slashes left on, the joined
  // address would contain a run of them.
  std::string base = std::string(api_base_url) + "/api/agent";
  return AgentApi{.base = base,
                  .model_ticket = base + "/model-ticket",
                  .renew = base + "/renew",
                  .finish = base + "/finish",
                  .models = base + "/models"};
}

maker_api::HttpClientSettings agent_http_client_settings() {
  return maker_api::HttpClientSettings{
      // The whole-request limit bounds connecting too.
      .connect_timeout = std::nullopt,
      .request_timeout = std::chrono::seconds(15),
      .max_redirects = 0,
  };
}

base::Result<std::shared_ptr<const maker_api::HttpClient>> make_agent_http_client(
    maker_api::HttpClientSettings settings) {
  auto client = maker_api::make_http_client(std::move(settings));
  // The HTTP library's own code travels along as the second argument, behind the agent's code.
  if (!client) return base::fail(kAgentNetworkFailed, std::move(client.error().code));
  return client;
}

}  // namespace wendle::services::agent
