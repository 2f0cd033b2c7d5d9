// The check of links from agent answers: web addresses with a host pass in their normalised form,
// everything else is "agent_link_invalid".
#include "services/agent/agent_link.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle::services::agent {
namespace agent_link_test {

TEST(AgentLink, OnlyPlainWebAddressesWithAHostPass) {
  struct Case {
    std::string link;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {"http://Example.org:8080/Path", "http://example.org:8080/Path"},
      {"ftp://example.com/file", "agent_link_invalid"},
      {"mailto:someone@example.com", "agent_link_invalid"},
      {"file:///etc/passwd", "agent_link_invalid"},
      {"example.com/page", "agent_link_invalid"},
      {"https://user@example.com/", "agent_link_invalid"},
      {"https://user:secret@example.com/", "agent_link_invalid"},
      {"https://:secret@example.com/", "agent_link_invalid"},
      {"https:///extra-slashes", "https://extra-slashes/"},
      {"http://", "agent_link_invalid"},
      {"", "agent_link_invalid"},
      {std::string("https://example.com/\0x", 22), "agent_link_invalid"},
      {"https://example.com/a b", "agent_link_invalid"},
      // The parser decodes a host's escapes; a DEL so named would reach the browser raw.
      {"http://a%7fb.example/", "agent_link_invalid"},
      {"http://a%7Fb.example/x", "agent_link_invalid"},
      {"https://a%25b.example/", "https://a%25b.example/"},
  };
  for (const Case& c : cases) {
    auto checked = check_agent_link(c.link);
    EXPECT_EQ(checked ? *checked : checked.error().code, c.answer) << c.link;
  }
}

}  // namespace agent_link_test
}  // namespace wendle::services::agent
