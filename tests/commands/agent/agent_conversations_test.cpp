// The agent's conversations through the dispatcher against the real stand-in engine: the current
// conversation read as its record, the six actions with their methods and paths, and the checks
// that send nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace agent_conversations_test {

using nlohmann::json;

constexpr const char* kSession = "session-1";
constexpr const char* kAgent = "/kelvor.sidecar.v2.AgentService/";

// Builds the full method path, which serves both as the key of a script entry and as the filter
// for engine_calls.
std::string agent_method(const char* name) { return std::string(kAgent) + name; }

// Gives the answer's text unparsed, or "error:" and the code for a failure. Comparing text makes
// the order of keys and the form of numbers part of the test.
std::string answer_of(const app::testing::CallResult& result) {
  return app::testing::answer_text(result.answer);
}

// The members of `methods` without their braces, as CommandFixture::script takes them.
std::string engine_script(const json& methods) {
  const std::string text = methods.dump();
  return text.substr(1, text.size() - 2);
}

// A list of one entry without a "calls" limit.
json reply(json message) { return json::array({{{"reply", std::move(message)}}}); }

class AgentConversations : public CommandFixture {
 protected:
  void open_document() { EXPECT_EQ(open_session(write_pdf("doc.pdf", 1))["sessionId"], kSession); }

  // Leaves itemId out of the payload when the item is null, so this helper can't send an explicit
  // null; a test that needs one calls the command directly.
  app::testing::CallResult manage(const std::string& action, json item = nullptr,
                                  const std::string& session = kSession) {
    json payload = {{"sessionId", session}, {"action", action}};
    if (!item.is_null()) payload["itemId"] = std::move(item);
    return call("editor_agent_manage", payload);
  }
};

TEST_F(AgentConversations, TheCurrentConversationIsItsRecordWithoutWhatTheRecordDoesNotKnow) {
  // The source references are wrapped in "items" and the box has whole numbers; the expected
  // answer shows a plain array and 1.0, 2.0, 3.0, 4.0.
  const json turn = {{"role", "assistant"},
                     {"content", "Page 2 says so."},
                     {"eventId", "e-2"},
                     {"sourceRefs",
                      {{"items",
                        {{{"pageNumber", 2},
                          {"artifactRevisionId", "revision-1-1"},
                          {"bbox", {{"x0", 1}, {"y0", 2}, {"x1", 3}, {"y1", 4}}}}}}}}};
  // Two entries of one call each, used in order. The first has case1 for the conversation id and
  // messages without items, which become null and an empty array; its schemaVersion is dropped.
  // The second has the id under case2.
  script(engine_script({{agent_method("GetCurrent"),
                         {{{"calls", 1},
                           {"reply",
                            {{"conversationId", {{"case1", json::object()}}},
                             {"messages", json::object()},
                             {"schemaVersion", 1}}}},
                          {{"calls", 1},
                           {"reply",
                            {{"conversationId", {{"case2", "conversation-3"}}},
                             {"messages", {{"items", {turn}}}}}}}}}}));
  open_document();
  EXPECT_EQ(answer_of(call("editor_agent_history", {{"sessionId", kSession}})),
            R"({"conversationId":null,"messages":[]})");
  // The members of a turn keep the order role, content, eventId, sourceRefs, unlike the sorted
  // keys in the answers of the list and output actions.
  EXPECT_EQ(answer_of(call("editor_agent_history", {{"sessionId", kSession}})),
            R"({"conversationId":"conversation-3","messages":[{"role":"assistant",)"
            R"("content":"Page 2 says so.","eventId":"e-2","sourceRefs":[{"pageNumber":2,)"
            R"("artifactRevisionId":"revision-1-1","bbox":{"x0":1.0,"y0":2.0,"x1":3.0,)"
            R"("y1":4.0}}]}]})");
  EXPECT_EQ(engine_calls(agent_method("GetCurrent")).size(), 2u);
  // One id that is too long, one empty and one with a space. The count of engine calls taken
  // before and after the loop stays at 2, so none of them was sent.
  for (const std::string& session : {std::string(129, 's'), std::string(""), std::string("a b")}) {
    EXPECT_EQ(answer_of(call("editor_agent_history", {{"sessionId", session}})),
              "error:agent_session_invalid");
  }
  EXPECT_EQ(engine_calls(agent_method("GetCurrent")).size(), 2u);
}

TEST_F(AgentConversations, EachActionSendsItsRequestAndAnswersTheReplyWithItsKeysInOrder) {
  // The replies give their keys unsorted on purpose: title, updatedAt, conversationId must come
  // back as conversationId, title, updatedAt.
  script(engine_script(
      {{agent_method("ListConversations"),
        reply({{"sessions",
                {{"items",
                  {{{"title", "First"}, {"updatedAt", 1700000000}, {"conversationId", "c-1"}}}}}},
               {"schemaVersion", 2}})},
       {agent_method("CreateConversation"),
        reply({{"conversationId", "c-2"}, {"schemaVersion", 1}})},
       {agent_method("GetHistory"),
        reply({{"conversationId", {{"case2", "c-1"}}}, {"messages", json::object()}})},
       {agent_method("DeleteConversation"), reply({{"deleted", true}})},
       {agent_method("CancelRun"), reply({{"cancelled", true}})},
       {agent_method("GetOutput"), reply({{"summary", "s"},
                                          {"quote", "q"},
                                          {"pageNumber", 1},
                                          {"artifactRevisionId", "revision-1-1"},
                                          {"truncated", false}})}}));
  open_document();
  struct Case {
    const char* action;
    json item;
    const char* rpc;
    const char* answer;
  };
  // "create" is given an item although it needs none, and it must succeed all the same. The null
  // item of "list" means that no itemId is sent.
  const std::vector<Case> cases = {
      {"list", nullptr, "ListConversations",
       R"({"schemaVersion":2,"sessions":[{"conversationId":"c-1","title":"First","updatedAt":1700000000}]})"},
      {"create", "ignored", "CreateConversation", R"({"conversationId":"c-2","schemaVersion":1})"},
      {"history", "c-1", "GetHistory", R"({"conversationId":"c-1","messages":[]})"},
      {"delete", "c-1", "DeleteConversation", R"({"deleted":true})"},
      {"cancel", "run-4", "CancelRun", R"({"cancelled":true})"},
      {"output", "out-5", "GetOutput",
       R"({"artifactRevisionId":"revision-1-1","pageNumber":1,"quote":"q","summary":"s","truncated":false})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer_of(manage(c.action, c.item)), c.answer) << c.action;
    const auto sent = engine_calls(agent_method(c.rpc));
    // Every action has a method of its own, so one call per method shows that the action reached
    // the right one and was not repeated.
    ASSERT_EQ(sent.size(), 1u) << c.action;
    // Leaves out "list", which has no item, and "create", whose item is not expected in the
    // request. The string_view makes this a comparison of characters; two char pointers would be
    // compared by address.
    if (c.item.is_string() && std::string_view(c.action) != "create") {
      EXPECT_EQ(sent[0]["request"]["itemId"], c.item) << c.action;
    }
  }
}

TEST_F(AgentConversations, BadIdsActionsAndMissingItemsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::string action;
    json item;
    std::string session;
    const char* code;
  };
  // The order of the checks shows in two rows with the action "List": without an item the action
  // is refused, but with the item "a/b" the id's code comes first. Actions are matched with their
  // case, so "List" is not "list".
  const std::vector<Case> cases = {
      {"action List", "List", nullptr, kSession, "agent_request_invalid"},
      {"empty action", "", nullptr, kSession, "agent_request_invalid"},
      {"history without an item", "history", nullptr, kSession, "agent_session_invalid"},
      {"history with a null item", "history", json(), kSession, "agent_session_invalid"},
      {"cancel without an item", "cancel", nullptr, kSession, "agent_session_invalid"},
      {"list with an item holding a space", "list", "a b", kSession, "agent_session_invalid"},
      {"a bad item before a bad action", "List", "a/b", kSession, "agent_session_invalid"},
      {"a 129-byte session", "list", nullptr, std::string(129, 's'), "agent_session_invalid"},
      {"a 128-byte item", "delete", std::string(128, 'i'), "a.b", "agent_session_invalid"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(answer_of(manage(c.action, c.item, c.session)), std::string("error:") + c.code)
        << c.what;
  // Called directly because manage would drop the null. An itemId that is present but null has to
  // be refused just like a missing one.
  EXPECT_EQ(answer_of(call("editor_agent_manage",
                           {{"sessionId", kSession}, {"action", "history"}, {"itemId", nullptr}})),
            "error:agent_session_invalid");
  // Counts calls of every method, and no document was opened in this test, so the list must be
  // entirely empty.
  EXPECT_TRUE(engine_calls().empty());
}

}  // namespace agent_conversations_test
}  // namespace wendle::commands::test
