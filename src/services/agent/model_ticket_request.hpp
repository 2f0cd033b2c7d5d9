// The model ticket of one agent chat: POST to the agent API's "/model-ticket" with the login
// token as bearer and {"configId": n}, and the maker's answer turned into the ticket or one code.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"
#include "types/agent_records.hpp"

namespace wendle::services::agent {

// The issued ticket. Errors, decided in this order: "agent_network_failed" (not sent, no
// response, the time limit), "agent_ticket_failed" (a status outside 200..299; the body is not
// read), "agent_ticket_invalid" (a body that cannot be read, is not JSON, or has code 0 with a
// "data" that is no ModelTicket), "agent_login_required" (code 401), the "message" when it is
// "agent_concurrency_limit", "agent_model_unavailable" or "agent_quota_exceeded",
// "agent_model_unavailable" for the message "agent_not_configured", else "agent_ticket_failed".
// Blocks for the request: worker threads only.
[[nodiscard]] base::Result<types::ModelTicket> request_model_ticket(
    const maker_api::HttpClient& client, std::string_view url, std::string_view login_token,
    std::int64_t config_id);

// What request_model_ticket makes of the reply that came: the ticket, or the same errors.
[[nodiscard]] base::Result<types::ModelTicket> read_model_ticket(const maker_api::HttpReply& reply);

}  // namespace wendle::services::agent
