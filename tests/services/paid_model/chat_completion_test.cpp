// The strict reader of a model's answer: one choice that stopped by itself, no tool calls, and a
// content of at most 128 KiB that is one JSON text, whatever its kind.
#include "services/paid_model/chat_completion.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json_text_reader.hpp"

namespace wendle::services::paid_model {
namespace {

using nlohmann::json;

// Feeds check_chat_completion two tables of replies: those it must accept, giving back the parsed
// content, and those it must refuse with the single code model_response_invalid. reply_with wraps
// a message in a reply with one choice, and content makes the assistant message inside it, so most
// cases are a good reply with one thing changed.
json reply_with(json message, json finish = "stop") {
  return {{"choices", {{{"index", 0}, {"finish_reason", finish}, {"message", message}}}},
          {"usage", {{"prompt_tokens", 1}}}};
}

json content(std::string text) { return {{"role", "assistant"}, {"content", std::move(text)}}; }

TEST(CheckChatCompletion, TakesOnlyOneFinishedChoiceWhoseContentIsOneJsonText) {
  // The opening of the text takes 12 bytes and its end 2, which are the 14 subtracted here, so the
  // whole is exactly 131,072 bytes. The refused table adds one space to it: still valid JSON, so
  // its size is what refuses it.
  std::string largest = std::string(R"({"reviews":")") + std::string(131'072 - 14, 'r') + "\"}";
  ASSERT_EQ(largest.size(), 131'072u);
  json with_null_tools = content(R"({"reviews":[]})");
  // Null counts as no tool call. An empty array, an empty object or false does not, as the refused
  // cases show.
  with_null_tools["tool_calls"] = nullptr;
  with_null_tools["function_call"] = nullptr;
  const std::pair<json, json> accepted[] = {
      {reply_with(content(R"({"reviews":[]})")), {{"reviews", json::array()}}},
      {reply_with(content(" [1, 2]\n")), {1, 2}},
      {reply_with(content("\"just text\"")), "just text"},
      {reply_with(with_null_tools), {{"reviews", json::array()}}},
      {reply_with(content(largest)), json::parse(largest)},
  };
  for (const auto& [reply, payload] : accepted) {
    auto read = check_chat_completion(reply);
    ASSERT_TRUE(read) << reply.dump().substr(0, 200);
    EXPECT_EQ(*read, payload);
  }

  json tools_empty = content("{}");
  tools_empty["tool_calls"] = json::array();
  json function_call = content("{}");
  function_call["function_call"] = json::object();
  json tools_false = content("{}");
  tools_false["tool_calls"] = false;
  json two_choices = reply_with(content("{}"));
  // The second choice is a copy of a good one, so the count alone makes this reply invalid.
  two_choices["choices"].push_back(two_choices["choices"][0]);
  json no_choices = reply_with(content("{}"));
  no_choices["choices"] = json::array();
  const json refused[] = {
      two_choices,
      no_choices,
      json{{"choices", json::array({{{"finish_reason", "stop"}}})}},
      json::array(),
      reply_with(content("{}"), "length"),
      reply_with(content("{}"), nullptr),
      reply_with(tools_empty),
      reply_with(function_call),
      reply_with(tools_false),
      reply_with(content(largest + " ")),
      reply_with(content(R"({"reviews":[]} and more)")),
      reply_with(content("")),
      reply_with({{"content", json{{"reviews", json::array()}}}}),
      reply_with("not a message"),
  };
  for (const json& reply : refused) {
    auto read = check_chat_completion(reply);
    ASSERT_FALSE(read) << reply.dump().substr(0, 200);
    EXPECT_EQ(read.error().code, "model_response_invalid");
  }
}

}  // namespace
}  // namespace wendle::services::paid_model
