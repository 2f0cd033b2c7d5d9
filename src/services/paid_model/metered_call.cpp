#include "services/paid_model/metered_call.hpp"

#include <string>
#include <utility>

#include "base/json_strict_equal.hpp"
#include "base/sha256.hpp"
#include "base/uuid.hpp"
#include "services/paid_model/chat_completion.hpp"
#include "services/paid_model/fee_budgets.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"
#include "services/paid_model/paid_model_ids.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::string_view kCallTicketPath = "/api/model-paid/call-ticket";
constexpr std::size_t kMaxMaterialBodyBytes = 16'777'216;

// What one call holds from its start to its end.
struct CallState {
  const MeteredCallContext& context;
  std::string_view session_id;
  const types::AiSend& request;
  const std::atomic<bool>* revoked;
  std::string token;  // the login of the call's start, the bearer of all three API requests
  std::string account_id;
  std::string request_id;
};

bool is_true(const base::JsonValue& value) { return value.is_boolean() && value.get<bool>(); }

// The login as read_auth_token reads it is still the call's: readable, present, not empty, and
// equal byte for byte.
bool login_is_still_the_calls(const CallState& call) {
  auto token = account::read_auth_token(call.context.storage);
  return token && !token->empty() && *token == call.token;
}

base::Result<base::JsonValue> post(const CallState& call, std::string_view stage,
                                   base::JsonValue body) {
  return call.context.post_stage(call.session_id, stage, std::move(body));
}

// Tells the sidecar that the call it handed a material to did not complete; its answer and its
// failure change nothing.
void record_failed_call(const CallState& call) {
  (void)post(call, kAiFailStage,
             {{"planId", call.request.plan_id}, {"requestId", call.request_id}});
}

// The ticket bought for the material's digest. Errors: those of the request and of
// read_call_ticket.
base::Result<std::string> buy_ticket(const CallState& call, const base::JsonValue& body_digest) {
  auto data = send_paid_model_request("POST", kCallTicketPath, call.token,
                                      base::JsonValue{{"bodyDigest", body_digest},
                                                      {"budgetId", call.request.budget_id},
                                                      {"requestId", call.request_id}});
  if (!data) return base::fail(std::move(data.error()));
  return read_call_ticket(std::move(*data));
}

// The material's body once it is the one whose digest the material names, taken out of it.
// Errors: "watermark_ai_request_invalid".
base::Result<std::string> take_checked_body(base::JsonValue& material) {
  const base::JsonValue& body = base::json_member_or_null(material, "body");
  if (!body.is_string() || body.get_ref<const std::string&>().size() > kMaxMaterialBodyBytes)
    return base::fail(kWatermarkAiRequestInvalid, "no body within 16 MiB");
  std::string text = std::move(material["body"].get_ref<std::string&>());
  const base::JsonValue& digest = base::json_member_or_null(material, "bodyDigest");
  if (!digest.is_string() || digest.get_ref<const std::string&>() != base::sha256_hex(text))
    return base::fail(kWatermarkAiRequestInvalid, "the body is not the one its digest names");
  return text;
}

// From a handed-out material to the accepted advice: every failure here leaves a begun call that
// the caller records as failed.
base::Result<base::JsonValue> send_material(const CallState& call, const base::JsonValue& budget,
                                            base::JsonValue material) {
  if (auto open = check_ai_grant_not_revoked(call.revoked); !open) return base::fail(open.error());
  if (!budget_matches_configuration(budget, base::json_member_or_null(material, "configId"),
                                    base::json_member_or_null(material, "configVersion"),
                                    base::json_member_or_null(material, "pricingVersion")))
    return base::fail(kModelConfigurationChanged);
  auto body = take_checked_body(material);
  if (!body) return base::fail(std::move(body.error()));
  if (auto open = check_ai_grant_not_revoked(call.revoked); !open) return base::fail(open.error());
  auto ticket = buy_ticket(call, material["bodyDigest"]);
  if (!ticket) return base::fail(std::move(ticket.error()));
  auto client = make_chat_completion_client();
  if (!client) return base::fail(std::move(client.error()));
  if (auto open = check_ai_grant_not_revoked(call.revoked); !open) return base::fail(open.error());

  // The model request's outcome, whatever it is, is never sent again from here.
  auto reply = send_chat_completion(**client, call.token, *ticket, std::move(*body));
  if (!reply) return base::fail(std::move(reply.error()));
  auto payload = check_chat_completion(*reply);
  if (!payload) return base::fail(std::move(payload.error()));
  if (account::stored_auth_token(call.context.storage) != call.token)
    return base::fail(kWatermarkAiAccountChanged, "the login changed during the model request");
  if (auto open = check_ai_grant_not_revoked(call.revoked); !open) return base::fail(open.error());
  auto advice = post(call, kAiAcceptStage,
                     {{"accountId", call.account_id},
                      {"payload", std::move(*payload)},
                      {"planId", call.request.plan_id},
                      {"requestId", call.request_id}});
  if (!advice) return base::fail(std::move(advice.error()));
  return base::JsonValue{{"advice", std::move(*advice)},
                         {"billedRequestId", call.request_id},
                         {"cached", false},
                         {"usage", base::json_member_or_null(*reply, "usage")}};
}

// From the begun call on: the login check, then the held answer or the material sent.
base::Result<base::JsonValue> finish_begun_call(const CallState& call,
                                                const base::JsonValue& budget,
                                                base::JsonValue material) {
  if (!login_is_still_the_calls(call)) {
    record_failed_call(call);
    return base::fail(kWatermarkAiAccountChanged, "the login changed after the material");
  }
  if (is_true(base::json_member_or_null(material, "cached"))) {
    if (auto open = check_ai_grant_not_revoked(call.revoked); !open)
      return base::fail(open.error());
    return base::JsonValue{
        {"advice", base::json_member_or_null(material, "advice")},
        {"billedRequestId", base::json_member_or_null(material, "billedRequestId")},
        {"cached", true}};
  }
  auto sent = send_material(call, budget, std::move(material));
  if (!sent) record_failed_call(call);
  return sent;
}

}  // namespace

base::Result<std::string> read_call_ticket(base::JsonValue data) {
  if (!base::json_member_or_null(data, "ticket").is_string())
    return base::fail(kModelResponseInvalid, "the reply holds no ticket");
  return std::move(data["ticket"].get_ref<std::string&>());
}

base::Result<> check_ai_grant_not_revoked(const std::atomic<bool>* revoked) {
  if (revoked != nullptr && revoked->load()) return base::fail(kWatermarkAiGrantRevoked);
  return {};
}

base::Result<base::JsonValue> call_paid_model(const MeteredCallContext& context,
                                              std::string_view session_id,
                                              const types::AiSend& request,
                                              const std::atomic<bool>* revoked) {
  if (auto open = check_ai_grant_not_revoked(revoked); !open) return base::fail(open.error());
  if (!request.confirmed || !is_paid_model_id(request.budget_id) ||
      !is_paid_model_id(request.plan_id))
    return base::fail(kWatermarkAiMaterialConfirmationRequired);
  auto token = account::stored_auth_token(context.storage);
  if (!token) return model_login_required_error();
  CallState call{.context = context,
                 .session_id = session_id,
                 .request = request,
                 .revoked = revoked,
                 .token = std::move(*token),
                 .account_id = {},
                 .request_id = {}};
  call.account_id = base::sha256_hex(call.token);

  auto budget =
      send_paid_model_request("GET", fee_budget_path(request.budget_id), call.token, std::nullopt);
  if (!budget) return base::fail(std::move(budget.error()));
  if (!budget_allows_a_call(*budget)) return base::fail(kModelBudgetExceeded);
  if (auto open = check_ai_grant_not_revoked(revoked); !open) return base::fail(open.error());
  auto request_id = base::new_uuid_text();
  if (!request_id) return base::fail(kWatermarkAiRequestFailed, request_id.error().code);
  call.request_id = std::move(*request_id);

  // No material was handed out when the begin fails, so there is nothing to record.
  auto material = post(call, kAiBeginStage,
                       {{"accountId", call.account_id},
                        {"planId", request.plan_id},
                        {"requestId", call.request_id}});
  if (!material) return base::fail(std::move(material.error()));
  return finish_begun_call(call, *budget, std::move(*material));
}

}  // namespace wendle::services::paid_model
