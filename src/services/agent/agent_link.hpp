// The check of a link that the user clicked in an agent answer, before the browser opens it: an
// absolute http or https URL with a host and no user name or password. The URL is read by
// libcurl's parser, the one the maker API client reads its URLs with.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::agent {

// The link in its normalised form: scheme and host in lower case, "/" as the path of a link that
// has none. "agent_link_invalid" for any other text (another scheme, no scheme, no host, a user
// name or password before the host, a host naming a control character in an escape, or text the
// parser refuses).
[[nodiscard]] base::Result<std::string> check_agent_link(std::string_view link);

}  // namespace wendle::services::agent
