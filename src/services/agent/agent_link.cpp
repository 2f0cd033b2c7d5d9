/*
 * Returns the parsed URL's own text rather than the input, so the caller goes on with exactly what
 * was checked.
 */
#include "services/agent/agent_link.hpp"

#include "services/agent/agent_errors.hpp"
#include "services/agent/web_url.hpp"

namespace wendle::services::agent {

base::Result<std::string> check_agent_link(std::string_view link) {
  const auto url = parse_web_url(link);
  if (!url || !url->username.empty() || !url->password.empty())
    return base::fail(kAgentLinkInvalid);
  return url->text();
}

}  // namespace wendle::services::agent
