// The agent models the signed-in account may use: GET the agent API's "/models" with the login
// token as bearer; the list comes back in the server's order, unfiltered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"
#include "types/agent_records.hpp"

namespace wendle::services::agent {

// Errors: "agent_network_failed" (not sent, no response), "agent_model_unavailable" (a status
// outside 200..299, body unread; a code other than 0 and 401), "agent_response_invalid" (a body
// that cannot be read or is not JSON; code 0 with a "data" that is no list of models),
// "agent_login_required" (code 401). Blocks for the request: worker threads only.
[[nodiscard]] base::Result<std::vector<types::AgentModel>> fetch_agent_models(
    const maker_api::HttpClient& client, std::string_view url, std::string_view login_token);

// What fetch_agent_models makes of the reply that came: the list, or the same errors.
[[nodiscard]] base::Result<std::vector<types::AgentModel>> read_agent_models(
    const maker_api::HttpReply& reply);

// The models as the command's result: an array of {"id","provider","model"}.
std::string agent_models_json(const std::vector<types::AgentModel>& models);

}  // namespace wendle::services::agent
