/*
 * Routes requests under the metered model prefix to PaidModelWorld and wraps its outcomes as
 * replies. A request first has to carry the token of a known account; then its method and the rest
 * of its path choose the operation. Bodies go on as parsed JSON, except for the chat completion,
 * whose raw bytes are needed to check the ticket's digest.
 */
#include "paid_model_paths.hpp"

#include <string>

#include "maker_envelope.hpp"
#include "standin_advice.hpp"

namespace wendle::standin::maker {
namespace {

constexpr std::string_view kPaidPrefix = "/api/model-paid/";

template <class T>
ScriptedReply envelope(PaidOutcome<T> outcome) {
  if (!outcome.value) return maker_refusal(outcome.refusal.status, outcome.refusal.code);
  return maker_success(std::move(*outcome.value));
}

// The token of a known account, or none.
std::optional<std::string> account_of(const httplib::Request& request, MakerAccounts& accounts) {
  auto token = bearer_token(request);
  if (!token || !accounts.account_of(*token)) return std::nullopt;
  return token;
}

// The model service's own reply: one choice that stops, with the advice on `body` as its content.
ScriptedReply chat_completion(std::string_view body, nlohmann::json usage) {
  return json_reply(200,
                    {{"id", "chatcmpl-standin"},
                     {"object", "chat.completion"},
                     {"choices",
                      {{{"index", 0},
                        {"finish_reason", "stop"},
                        {"message", {{"role", "assistant"}, {"content", standin_advice(body)}}}}}},
                     {"usage", std::move(usage)}});
}

// The part of `path` between `head` and `tail`, when it has that shape and the part holds no "/".
std::optional<std::string> between(std::string_view path, std::string_view head,
                                   std::string_view tail) {
  // The size check refuses an empty middle and a head and tail that overlap:
  // "/recharge/orders/check" has 22 characters, fewer than the 17 + 6 of "/recharge/orders/" and
  // "/check", though it matches both.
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
  // Checked before the path is looked at, so an unknown path without a valid token gets 401, not
  // 404.
  if (!account) return maker_refusal(401, "model_login_required");
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  // Keeps the prefix's last slash: "/api/model-paid/wallet" becomes "/wallet".
  const std::string_view path = api_path.substr(kPaidPrefix.size() - 1);  // from its "/"

  if (path == "/models" && get) {
    if (request.get_param_value("scene") != "watermark")
      return maker_success(nlohmann::json::array());
    return maker_success(paid.offers());
  }
  if (path == "/wallet" && get) return maker_success(paid.wallet(*account));
  if (path == "/budgets" && post)
    return envelope(paid.open_budget(*account, request_json(request)));
  // The empty tail matches any ending, so the id is all that follows the head: "/budgets/b1" gives
  // "b1".
  if (auto id = between(path, "/budgets/", ""); id && get)
    return envelope(paid.budget(*account, *id));
  if (path == "/recharge/options" && get) return maker_success(paid.recharge_options(*account));
  if (path == "/recharge/orders" && post)
    return envelope(paid.prepare_order(*account, request_json(request)));
  if (auto id = between(path, "/recharge/orders/", "/check"); id && post)
    return envelope(paid.order(*account, *id));
  if (path == "/call-ticket" && post)
    return envelope(paid.issue_ticket(*account, request_json(request)));
  if (path == "/chat/completions" && post) {
    // Settling comes first, so a completion is sent only for a call that was paid; a refusal still
    // uses the envelope.
    auto usage =
        paid.settle_call(*account, request.get_header_value("X-Model-Call-Ticket"), request.body);
    if (!usage.value) return maker_refusal(usage.refusal.status, usage.refusal.code);
    return chat_completion(request.body, std::move(*usage.value));
  }
  // Also reached by a known path with the wrong method.
  return maker_refusal(404, "not found");
}

}  // namespace wendle::standin::maker
