/*
 * Sends the finish of a ticket once, as best effort: the result is dropped, so a failed finish is
 * neither retried here nor visible to the caller.
 */
#include "services/agent/ticket_finish.hpp"

#include <chrono>

#include "services/agent/agent_requests.hpp"

namespace wendle::services::agent {
namespace {

bool no_status(int) { return false; }

}  // namespace

void finish_model_ticket(const maker_api::HttpClient& client, std::string_view url,
                         std::string_view ticket) {
  maker_api::HttpRequest request = bearer_request("POST", url, ticket, "{}");
  request.timeout = std::chrono::seconds(5);
  request.reads_body = no_status;
  (void)client.send(request);
}

}  // namespace wendle::services::agent
