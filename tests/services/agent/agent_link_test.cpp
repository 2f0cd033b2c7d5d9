// The check of links from agent answers: web addresses with a host pass in their normalised form,
// read and written by the rules of the WHATWG URL standard as a browser reads them; everything
// else is "agent_link_invalid".
#include "services/agent/agent_link.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle::services::agent {
namespace agent_link_test {

struct Case {
  std::string link;
  const char* answer;
};

void expect_answers(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto checked = check_agent_link(c.link);
    EXPECT_EQ(checked ? *checked : checked.error().code, c.answer) << c.link;
  }
}

TEST(AgentLink, OnlyPlainWebAddressesWithAHostPass) {
  expect_answers({
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {"http://Example.org:8080/Path", "http://example.org:8080/Path"},
      {"ftp://example.com/file", "agent_link_invalid"},
      {"mailto:someone@example.com", "agent_link_invalid"},
      {"file:///etc/passwd", "agent_link_invalid"},
      {"javascript:alert(1)", "agent_link_invalid"},
      {"example.com/page", "agent_link_invalid"},
      {"//example.com/page", "agent_link_invalid"},
      {"https://user@example.com/", "agent_link_invalid"},
      {"https://user:secret@example.com/", "agent_link_invalid"},
      {"https://:secret@example.com/", "agent_link_invalid"},
      {"https://a@b@example.com/", "agent_link_invalid"},
      // An "@" with nothing before it names no user.
      {"https://@example.com/x", "https://example.com/x"},
      {"http://", "agent_link_invalid"},
      {"https://:443/", "agent_link_invalid"},
      {"", "agent_link_invalid"},
      {"\xff", "agent_link_invalid"},
  });
}

// What the standard accepts and a stricter parser refused: white space and other bytes a browser
// encodes, non-ASCII paths, slashes of either kind; and what it drops.
TEST(AgentLink, TheStandardsLinksPassWithTheBytesItEncodesEncoded) {
  expect_answers({
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"https://zh.wikipedia.org/wiki/中文", "https://zh.wikipedia.org/wiki/%E4%B8%AD%E6%96%87"},
      {"https://a/p\"<>^`{}|?q='\" <>`#f \"<>`",
       "https://a/p%22%3C%3E%5E%60%7B%7D|?q=%27%22%20%3C%3E`#f%20%22%3C%3E%60"},
      {std::string("https://example.com/\0x", 22), "https://example.com/%00x"},
      {"https:///extra-slashes", "https://extra-slashes/"},
      {"https:example.com", "https://example.com/"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"  https://exa\tmple.com/x\n", "https://example.com/x"},
      {"https://a/b/../c/./d/%2e%2E/e", "https://a/c/e"},
      {"https://a/%zz", "https://a/%zz"},
  });
}

TEST(AgentLink, HostsAndPortsTakeTheirCanonicalForms) {
  expect_answers({
      {"https://例子.测试/", "https://xn--fsqu00a.xn--0zwm56d/"},
      {"https://ＥＸＡＭＰＬＥ.com/", "https://example.com/"},
      {"https://faß.de/", "https://xn--fa-hia.de/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://%32/", "http://0.0.0.2/"},
      {"http://[0:0::1]:8080/x", "http://[::1]:8080/x"},
      {"http://[::ffff:1.2.3.4]/", "http://[::ffff:102:304]/"},
      {"https://example.com:443/", "https://example.com/"},
      {"http://example.com:0080/", "http://example.com/"},
      {"https://example.com:/", "https://example.com/"},
      {"https://example.com:65536/", "agent_link_invalid"},
      {"https://example.com:8o/", "agent_link_invalid"},
      {"http://4294967296/", "agent_link_invalid"},
      {"http://1.2.3.4.5/", "agent_link_invalid"},
      {"http://[::1/", "agent_link_invalid"},
      {"http://[1::2::3]/", "agent_link_invalid"},
      {"https://ex ample.com/", "agent_link_invalid"},
      {"https://xn--zz.com/", "agent_link_invalid"},
      // A host's escapes are decoded before the host is checked: no control character, "%" or
      // other forbidden byte gets in that way.
      {"http://a%7fb.example/", "agent_link_invalid"},
      {"http://a%00b.example/", "agent_link_invalid"},
      {"https://a%25b.example/", "agent_link_invalid"},
      {"https://a%2Fb.example/", "agent_link_invalid"},
  });
}

}  // namespace agent_link_test
}  // namespace wendle::services::agent
