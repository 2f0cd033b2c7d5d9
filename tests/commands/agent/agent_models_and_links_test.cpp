// The agent panel's model list and links through the dispatcher, against the real stand-in maker
// and a stand-in for the desktop's link opener.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace agent_models_and_links_test {

using nlohmann::json;

// Turns a call's outcome into one comparable text, so a failure reads as "error:" followed by its
// code.
std::string answer_of(const app::testing::CallResult& result) {
  return app::testing::answer_text(result.answer);
}

class AgentModelsAndLinks : public CommandFixture {};

TEST_F(AgentModelsAndLinks, TheModelsAreTheMakersAndNeedASignedInAccount) {
  auto& maker = start_maker();
  EXPECT_EQ(answer_of(call("editor_agent_models", json::object())), "error:agent_login_required");
  // With no account the command must refuse before it contacts the maker, so the request log has
  // to stay empty.
  EXPECT_TRUE(maker.requests().empty());
  sign_in();
  EXPECT_EQ(answer_of(call("editor_agent_models", json::object())),
            R"([{"id":1,"provider":"deepseek","model":"deepseek-chat"},)"
            R"({"id":2,"provider":"glm","model":"glm-4-plus"}])");
  // The 401 is a member of the scripted JSON body. The command has to report it with the same code
  // as a missing account.
  ASSERT_TRUE(maker.script({{"/api/agent/models", {{{"json", {{"code", 401}}}}}}}));
  EXPECT_EQ(answer_of(call("editor_agent_models", json::object())), "error:agent_login_required");
  const auto requests = maker.requests();
  // Two requests, since the refused first call sent none: the successful listing and the one
  // answered with 401.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(requests[0], "Authorization"),
            "Bearer token-of-the-test");
}

TEST_F(AgentModelsAndLinks, ALinkIsOpenedInItsNormalFormAndAnythingElseRefused) {
  const auto bin = dir.path() / "bin";
  const auto opened = dir.path() / "opened.txt";
  app::testing::write_script(bin / "xdg-open", "printf '%s\\n' \"$@\" >> '" + opened.string() +
                                                   "'\n"
                                                   "case \"$1\" in *fail*) exit 4;; esac\n");
  app::testing::ScopedEnvironmentVariable path("PATH", bin.string());
  EXPECT_EQ(answer_of(call("editor_agent_open_link", {{"url", "HTTPS://EXAMPLE.COM"}})), "null");
  EXPECT_EQ(answer_of(call("editor_agent_open_link", {{"url", "https://example.com/fail"}})),
            "error:agent_link_failed");
  // One link for each refusal: another scheme, user information before the host, a script scheme,
  // and a text that an opener could read as an option.
  for (const char* link :
       {"ftp://example.com", "https://user@example.com", "javascript:alert(1)", "-h"}) {
    EXPECT_EQ(answer_of(call("editor_agent_open_link", {{"url", link}})),
              "error:agent_link_invalid")
        << link;
  }
  // Exactly two lines show both the normal form, with scheme and host in lower case and a slash
  // added, and that no refused link reached the opener.
  std::ifstream in(opened);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, "https://example.com/\nhttps://example.com/fail\n");
}

}  // namespace agent_models_and_links_test
}  // namespace wendle::commands::test
