#include "paid_model_paths.hpp"

#include <string>

namespace wendle::standin::maker {
namespace {

constexpr std::string_view kPaidPrefix = "/api/model-paid/";
constexpr std::string_view kBearer = "Bearer ";

ScriptedReply refusal(int status, std::string_view code) {
  return json_reply(status, {{"code", status}, {"message", code}});
}

ScriptedReply success(nlohmann::json data) {
  return json_reply(200, {{"code", 0}, {"data", std::move(data)}});
}

template <class T>
ScriptedReply envelope(PaidOutcome<T> outcome) {
  if (!outcome.value) return refusal(outcome.refusal.status, outcome.refusal.code);
  return success(std::move(*outcome.value));
}

nlohmann::json body_json(const httplib::Request& request) {
  auto value = nlohmann::json::parse(request.body, nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

// The token of a known account, or none.
std::optional<std::string> account_of(const httplib::Request& request, MakerAccounts& accounts) {
  const std::string header = request.get_header_value("Authorization");
  if (!header.starts_with(kBearer)) return std::nullopt;
  std::string token = header.substr(kBearer.size());
  if (!accounts.account_of(token)) return std::nullopt;
  return token;
}

// The model service's own reply: one choice that stops, with the advice as its content.
ScriptedReply chat_completion(nlohmann::json usage) {
  return json_reply(200,
                    {{"id", "chatcmpl-standin"},
                     {"object", "chat.completion"},
                     {"choices",
                      {{{"index", 0},
                        {"finish_reason", "stop"},
                        {"message", {{"role", "assistant"}, {"content", kStandinAdviceText}}}}}},
                     {"usage", std::move(usage)}});
}

// The part of `path` between `head` and `tail`, when it has that shape and the part holds no "/".
std::optional<std::string> between(std::string_view path, std::string_view head,
                                   std::string_view tail) {
  if (!path.starts_with(head) || !path.ends_with(tail) || path.size() <= head.size() + tail.size())
    return std::nullopt;
  std::string_view middle = path.substr(head.size(), path.size() - head.size() - tail.size());
  if (middle.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(middle);
}

}  // namespace

std::optional<ScriptedReply> paid_model_reply(const httplib::Request& request,
                                              std::string_view api_path, MakerAccounts& accounts,
                                              PaidModelWorld& paid) {
  if (!api_path.starts_with(kPaidPrefix)) return std::nullopt;
  auto account = account_of(request, accounts);
  if (!account) return refusal(401, "model_login_required");
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  const std::string_view path = api_path.substr(kPaidPrefix.size() - 1);  // from its "/"

  if (path == "/models" && get) {
    if (request.get_param_value("scene") != "watermark") return success(nlohmann::json::array());
    return success(paid.offers());
  }
  if (path == "/wallet" && get) return success(paid.wallet(*account));
  if (path == "/budgets" && post) return envelope(paid.open_budget(*account, body_json(request)));
  if (auto id = between(path, "/budgets/", ""); id && get)
    return envelope(paid.budget(*account, *id));
  if (path == "/recharge/options" && get) return success(paid.recharge_options(*account));
  if (path == "/recharge/orders" && post)
    return envelope(paid.prepare_order(*account, body_json(request)));
  if (auto id = between(path, "/recharge/orders/", "/check"); id && post)
    return envelope(paid.order(*account, *id));
  if (path == "/call-ticket" && post)
    return envelope(paid.issue_ticket(*account, body_json(request)));
  if (path == "/chat/completions" && post) {
    auto usage =
        paid.settle_call(*account, request.get_header_value("X-Model-Call-Ticket"), request.body);
    if (!usage.value) return refusal(usage.refusal.status, usage.refusal.code);
    return chat_completion(std::move(*usage.value));
  }
  return refusal(404, "not found");
}

}  // namespace wendle::standin::maker
