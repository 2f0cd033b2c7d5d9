// One reply as the stand-in sends it: what a script entry asks for, and what a default path
// answers.
#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wendle::standin::maker {

enum class Stall {
  none,
  head,  // nothing is sent until the stand-in stops
  body,  // the head and the first `bytes_before_stall` bytes, then nothing until it stops
};

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // "Content-Type" defaults to JSON
  std::chrono::milliseconds delay{0};                        // before the head
  Stall stall = Stall::none;
  std::size_t bytes_before_stall = 0;
  // The head announces the whole body, then the connection closes after this many bytes.
  std::optional<std::size_t> cut_after_bytes;
  // The body goes out in chunked transfer coding, its length never announced.
  bool chunked = false;
};

// A reply of `status` whose body is `body` as compact JSON.
ScriptedReply json_reply(int status, const nlohmann::json& body);

// Reads one script entry: {"status", "body" (text) or "json" (any value), "headers" (object of
// texts), "delayMs", "stall" ("head" or "body"), "bytesBeforeStall", "cutAfterBytes", "chunked"};
// every key may be left out. Throws nlohmann::json::exception or std::invalid_argument for anything
// else.
ScriptedReply parse_scripted_reply(const nlohmann::json& entry);

}  // namespace wendle::standin::maker
