/*
 * Asks for a model ticket and turns each way the exchange can end into the ticket or one error
 * code. request_model_ticket only sends; read_model_ticket judges the reply in stages, first the
 * transport outcome, then the JSON, the envelope's code and last the ticket data.
 */
#include "services/agent/model_ticket_request.hpp"

#include <array>

#include "base/json_writer.hpp"
#include "services/agent/agent_errors.hpp"
#include "services/agent/agent_requests.hpp"

namespace wendle::services::agent {
namespace {

using maker_api::HttpOutcome;

constexpr std::array<std::string_view, 3> kPassedOnRefusals = {
    kAgentConcurrencyLimit, kAgentModelUnavailable, kAgentQuotaExceeded};

std::string config_body(std::int64_t config_id) {
  base::JsonWriter writer;
  writer.begin_object();
  writer.key("configId");
  writer.signed_value(config_id);
  writer.end_object();
  return std::move(writer).take();
}

// The code of a refusal, from its "message" (compared exactly) or its "code".
std::string_view refusal_code(const base::JsonValue& reply) {
  // Comes before the message, so a 401 asks for a login even when its message names a quota.
  if (envelope_code(reply) == 401) return kAgentLoginRequired;
  const auto message = reply.find("message");
  if (message != reply.end() && message->is_string()) {
    const auto& text = message->get_ref<const std::string&>();
    for (std::string_view code : kPassedOnRefusals) {
      // Returns the constant and not a view into the reply, so the result does not depend on how
      // long the reply lives.
      if (text == code) return code;
    }
    if (text == kAgentNotConfigured) return kAgentModelUnavailable;
  }
  return kAgentTicketFailed;
}

}  // namespace

base::Result<types::ModelTicket> request_model_ticket(const maker_api::HttpClient& client,
                                                      std::string_view url,
                                                      std::string_view login_token,
                                                      std::int64_t config_id) {
  return read_model_ticket(
      client.send(bearer_request("POST", url, login_token, config_body(config_id))));
}

base::Result<types::ModelTicket> read_model_ticket(const maker_api::HttpReply& reply) {
  switch (reply.outcome) {
    case HttpOutcome::not_sent:
    case HttpOutcome::no_response:
      return base::fail(kAgentNetworkFailed, reply.detail);
    case HttpOutcome::status_only:
      return base::fail(kAgentTicketFailed, "status " + std::to_string(reply.status));
    case HttpOutcome::body_failed:
      return base::fail(kAgentTicketInvalid, reply.detail);
    case HttpOutcome::complete:
      break;
  }
  auto value = reply_json(reply.body);
  if (!value) return base::fail(kAgentTicketInvalid);
  if (envelope_code(*value) != 0) {
    // refusal_code looks members up by name, so a reply that is no object, such as [] or 7, is
    // turned away first.
    if (!value->is_object()) return base::fail(kAgentTicketFailed);
    return base::fail(refusal_code(*value));
  }
  // envelope_code gives 0 only for an object, so the lookup by name needs no further type check
  // here.
  auto data = value->find("data");
  auto ticket =
      types::decode_model_ticket(data == value->end() ? base::JsonValue() : std::move(*data));
  // The decoder's message may quote the ticket; it stays out of the error.
  if (!ticket) return base::fail(kAgentTicketInvalid);
  return std::move(*ticket);
}

}  // namespace wendle::services::agent
