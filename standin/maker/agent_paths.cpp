/*
 * Serves the agent endpoints by matching the exact path and method and passing the request to one
 * handler. Model tickets link the handlers: one is issued to a signed-in account, can be renewed
 * any number of times, and is closed by finish, after which both renew and finish refuse it. The
 * open tickets live in MakerAccounts; the only data held here is a fixed model list.
 */
#include "agent_paths.hpp"

#include <string>

#include "maker_envelope.hpp"

namespace wendle::standin::maker {
namespace {

// The models every account may use.
const nlohmann::json& agent_models() {
  // Built once, on the first call, and kept for the life of the program, so handing out a
  // reference is sound.
  static const nlohmann::json models = {
      {{"id", 1}, {"provider", "deepseek"}, {"model", "deepseek-chat"}},
      {{"id", 2}, {"provider", "glm"}, {"model", "glm-4-plus"}}};
  return models;
}

// The first argument stays 200 whatever `code` says, so a client has to read the refusal from the
// body.
ScriptedReply envelope(int code, std::string_view message) {
  return json_reply(200, {{"code", code}, {"message", message}});
}

bool signed_in(const httplib::Request& request, MakerAccounts& accounts) {
  const auto token = bearer_token(request);
  return token && accounts.account_of(*token).has_value();
}

// The body as a JSON object; an empty one when it is none.
nlohmann::json body_object(const httplib::Request& request) {
  auto value = request_json(request);
  return value.is_object() ? value : nlohmann::json::object();
}

ScriptedReply model_ticket(const httplib::Request& request, MakerAccounts& accounts) {
  if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
  // value() throws on anything but an object, which is why the body goes through body_object
  // first. A missing configId becomes null and fails the check below, as do 0, 2.5 and "3".
  const auto config = body_object(request).value("configId", nlohmann::json());
  if (!config.is_number_integer() || config.get<std::int64_t>() < 1) {
    return json_reply(400, {{"code", 400}, {"message", "configId missing"}});
  }
  auto [ticket, run_id] = accounts.issue_model_ticket();
  return maker_success({{"ticket", std::move(ticket)},
                        {"requestId", std::move(run_id)},
                        {"model", "deepseek-chat"},
                        {"maxInputTokens", 32768},
                        {"maxOutputTokens", 4096}});
}

ScriptedReply renew(const httplib::Request& request, MakerAccounts& accounts) {
  if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
  const auto ticket = body_object(request).value("ticket", nlohmann::json());
  // Renewing changes no state; it only confirms that the ticket is still open.
  if (!ticket.is_string() || !accounts.model_ticket_open(ticket.get<std::string>())) {
    return envelope(404, "agent_ticket_unknown");
  }
  return maker_success({{"renewed", true}});
}

ScriptedReply finish(const httplib::Request& request, MakerAccounts& accounts) {
  const auto ticket = bearer_token(request);
  // The bearer value here is the model ticket itself, not an account token. Closing it is also the
  // check, so finishing the same ticket twice gets a 401 the second time.
  if (!ticket || !accounts.finish_model_ticket(*ticket)) {
    return envelope(401, "agent_ticket_unknown");
  }
  return maker_success(nullptr);
}

}  // namespace

// A known path with the wrong method also gives none, which leaves the caller to answer it.
std::optional<ScriptedReply> agent_reply(const httplib::Request& request, std::string_view api_path,
                                         MakerAccounts& accounts) {
  const bool post = request.method == "POST";
  if (api_path == "/api/agent/model-ticket" && post) return model_ticket(request, accounts);
  if (api_path == "/api/agent/renew" && post) return renew(request, accounts);
  if (api_path == "/api/agent/finish" && post) return finish(request, accounts);
  if (api_path == "/api/agent/models" && request.method == "GET") {
    if (!signed_in(request, accounts)) return envelope(401, "agent_login_required");
    return maker_success(agent_models());
  }
  return std::nullopt;
}

}  // namespace wendle::standin::maker
