#include "agent_paths.hpp"

#include <string>

namespace wendle::standin::maker {
namespace {

constexpr std::string_view kBearer = "Bearer ";

// The models every account may use.
const nlohmann::json& agent_models() {
  static const nlohmann::json models = {
      {{"id", 1}, {"provider", "deepseek"}, {"model", "deepseek-chat"}},
      {{"id", 2}, {"provider", "glm"}, {"model", "glm-4-plus"}}};
  return models;
}

ScriptedReply envelope(int code, std::string_view message) {
  return json_reply(200, {{"code", code}, {"message", message}});
}

ScriptedReply success(nlohmann::json data) {
  return json_reply(200, {{"code", 0}, {"data", std::move(data)}});
}

// The value after "Bearer ", or none.
std::optional<std::string> bearer_of(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  if (!header.starts_with(kBearer)) return std::nullopt;
  return header.substr(kBearer.size());
}

bool signed_in(const httplib::Request& request, MakerAccounts& accounts) {
  const auto token = bearer_of(request);
  return token && accounts.account_of(*token).has_value();
}

nlohmann::json body_json(const httplib::Request& request) {
  auto value = nlohmann::json::parse(request.body, nullptr, false);
  return value.is_discarded() || !value.is_object() ? nlohmann::json::object() : value;
}

ScriptedReply model_ticket(const httplib::Request& request, MakerAccounts& accounts) {
  if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
  const auto config = body_json(request).value("configId", nlohmann::json());
  if (!config.is_number_integer() || config.get<std::int64_t>() < 1) {
    return json_reply(400, {{"code", 400}, {"message", "configId missing"}});
  }
  auto [ticket, run_id] = accounts.issue_model_ticket();
  return success({{"ticket", std::move(ticket)},
                  {"requestId", std::move(run_id)},
                  {"model", "deepseek-chat"},
                  {"maxInputTokens", 32768},
                  {"maxOutputTokens", 4096}});
}

ScriptedReply renew(const httplib::Request& request, MakerAccounts& accounts) {
  if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
  const auto ticket = body_json(request).value("ticket", nlohmann::json());
  if (!ticket.is_string() || !accounts.model_ticket_open(ticket.get<std::string>())) {
    return envelope(404, "agent_ticket_unknown");
  }
  return success({{"renewed", true}});
}

ScriptedReply finish(const httplib::Request& request, MakerAccounts& accounts) {
  const auto ticket = bearer_of(request);
  if (!ticket || !accounts.finish_model_ticket(*ticket)) {
    return envelope(401, "agent_ticket_unknown");
  }
  return success(nullptr);
}

}  // namespace

std::optional<ScriptedReply> agent_reply(const httplib::Request& request, std::string_view api_path,
                                         MakerAccounts& accounts) {
  const bool post = request.method == "POST";
  if (api_path == "/api/agent/model-ticket" && post) return model_ticket(request, accounts);
  if (api_path == "/api/agent/renew" && post) return renew(request, accounts);
  if (api_path == "/api/agent/finish" && post) return finish(request, accounts);
  if (api_path == "/api/agent/models" && request.method == "GET") {
    if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
    return success(agent_models());
  }
  return std::nullopt;
}

}  // namespace wendle::standin::maker
