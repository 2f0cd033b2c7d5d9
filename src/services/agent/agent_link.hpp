// The check of a link that the user clicked in an agent answer, before the browser opens it: an
// http or https URL with a host and no user name or password, read by the rules of the WHATWG URL
// standard (web_url.hpp), as the browser that opens it reads it.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::agent {

// The link in the standard's normalised form: scheme and host in lower case, "/" as the path of a
// link that has none, spaces and the other bytes the standard encodes percent-encoded.
// "agent_link_invalid" for any other text (another scheme, no scheme, no host, a user name or
// password before the host, or a text the standard does not parse).
[[nodiscard]] base::Result<std::string> check_agent_link(std::string_view link);

}  // namespace wendle::services::agent
