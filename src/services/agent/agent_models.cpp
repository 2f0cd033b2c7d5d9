/*
 * Fetches the model list with the login token, turns the reply into records or one agent error
 * code, and writes such records back out as JSON text. Reading is separate from sending, so it
 * works on any reply value.
 */
#include "services/agent/agent_models.hpp"

#include "services/agent/agent_errors.hpp"
#include "services/agent/agent_requests.hpp"

namespace wendle::services::agent {

base::Result<std::vector<types::AgentModel>> fetch_agent_models(const maker_api::HttpClient& client,
                                                                std::string_view url,
                                                                std::string_view login_token) {
  return read_agent_models(client.send(bearer_request("GET", url, login_token, std::nullopt)));
}

base::Result<std::vector<types::AgentModel>> read_agent_models(const maker_api::HttpReply& reply) {
  switch (reply.outcome) {
    case maker_api::HttpOutcome::not_sent:
    case maker_api::HttpOutcome::no_response:
      return base::fail(kAgentNetworkFailed, reply.detail);
    case maker_api::HttpOutcome::status_only:
      return base::fail(kAgentModelUnavailable, "status " + std::to_string(reply.status));
    case maker_api::HttpOutcome::body_failed:
      return base::fail(kAgentResponseInvalid, reply.detail);
    case maker_api::HttpOutcome::complete:
      break;
  }
  auto value = reply_json(reply.body);
  if (!value) return base::fail(kAgentResponseInvalid);
  // This code stands in the body and is distinct from the HTTP status handled above. 401 is tested
  // first because the general nonzero test would otherwise report it as an unavailable model.
  const auto code = envelope_code(*value);
  if (code == 401) return base::fail(kAgentLoginRequired);
  if (code != 0) return base::fail(kAgentModelUnavailable);
  const auto data = value->find("data");
  if (data == value->end() || !data->is_array()) return base::fail(kAgentResponseInvalid);
  std::vector<types::AgentModel> models;
  models.reserve(data->size());
  for (auto& element : *data) {
    auto model = types::decode_agent_model(std::move(element));
    // One element that cannot be decoded fails the whole list, while an empty array succeeds with
    // no models.
    if (!model) return base::fail(kAgentResponseInvalid);
    models.push_back(std::move(*model));
  }
  return models;
}

std::string agent_models_json(const std::vector<types::AgentModel>& models) {
  std::string text = "[";
  for (const auto& model : models) {
    // Text longer than the opening bracket means a model was already written: two give "[a,b]",
    // none gives "[]".
    if (text.size() > 1) text += ',';
    text += base::encode_to_text(model);
  }
  text += ']';
  return text;
}

}  // namespace wendle::services::agent
