// The redirects the client follows, and what a followed redirect changes in the request.
#pragma once

#include "services/maker_api/transfer_hop.hpp"

namespace wendle::services::maker_api {

// 301, 302, 303, 307 and 308.
bool is_redirect_status(int status);

// The message for the next hop: 303, and 301 or 302 after a POST, turn into a GET without a body;
// "Authorization" never travels to another origin.
HopMessage redirected_message(HopMessage message, int status, bool same_origin);

}  // namespace wendle::services::maker_api
