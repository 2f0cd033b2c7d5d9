/*
 * Sends one lease renewal and boils the exchange down to three outcomes. Trouble in transport
 * gives network_failed; a reply that came renews only when its body parses and its code is 0, and
 * is otherwise rejected.
 */
#include "services/agent/lease_renewal.hpp"

#include <string>

#include "base/json_writer.hpp"
#include "services/agent/agent_requests.hpp"

namespace wendle::services::agent {
namespace {

// Asks for the body under every status, because the envelope's code decides: a 500 reply with code
// 0 still renews.
bool every_status(int) { return true; }

std::string ticket_body(std::string_view ticket) {
  base::JsonWriter writer;
  writer.begin_object();
  writer.key("ticket");
  writer.string_value(ticket);
  writer.end_object();
  return std::move(writer).take();
}

}  // namespace

std::string_view renewal_outcome_text(RenewalOutcome outcome) {
  switch (outcome) {
    case RenewalOutcome::renewed:
      return "renewed";
    case RenewalOutcome::rejected:
      return "rejected";
    case RenewalOutcome::network_failed:
      break;
  }
  return "network_failed";
}

RenewalOutcome send_lease_renewal(const maker_api::HttpClient& client, std::string_view url,
                                  std::string_view login_token, std::string_view ticket,
                                  std::stop_token stop) {
  maker_api::HttpRequest request = bearer_request("POST", url, login_token, ticket_body(ticket));
  request.reads_body = every_status;
  request.stop = std::move(stop);
  const maker_api::HttpReply reply = client.send(request);
  switch (reply.outcome) {
    case maker_api::HttpOutcome::not_sent:
    case maker_api::HttpOutcome::no_response:
      return RenewalOutcome::network_failed;
    case maker_api::HttpOutcome::complete:
      break;
    // A reply came but has no complete body to judge, so the lease cannot be taken as renewed.
    default:
      return RenewalOutcome::rejected;
  }
  const auto value = reply_json(reply.body);
  // A body without an integer code gives an empty optional, which is not equal to 0, and is
  // rejected.
  return value && envelope_code(*value) == 0 ? RenewalOutcome::renewed : RenewalOutcome::rejected;
}

}  // namespace wendle::services::agent
