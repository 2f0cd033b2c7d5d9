// The finish of a model ticket after a failed run: POST {} to the agent API's "/finish" with the
// ticket itself as bearer, within 5 s. Nothing of the answer is read and nothing of how it ends is
// reported; a ticket holding a control character is never sent.
#pragma once

#include <string_view>

#include "services/maker_api/http_client.hpp"

namespace wendle::services::agent {

// Blocks for the request: worker threads only.
void finish_model_ticket(const maker_api::HttpClient& client, std::string_view url,
                         std::string_view ticket);

}  // namespace wendle::services::agent
