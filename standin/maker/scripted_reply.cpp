/*
 * Builds ScriptedReply values, either straight from a status and a JSON body or from a script
 * entry, whose keys each overwrite one default of the struct.
 */
#include "scripted_reply.hpp"

#include <stdexcept>

namespace wendle::standin::maker {

ScriptedReply json_reply(int status, const nlohmann::json& body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = body.dump();
  return reply;
}

ScriptedReply parse_scripted_reply(const nlohmann::json& entry) {
  if (!entry.is_object()) throw std::invalid_argument("a script entry must be an object");
  ScriptedReply reply;
  // The library's default object keeps its keys sorted, so "json" comes after "body" and wins when
  // an entry has both.
  for (const auto& [key, value] : entry.items()) {
    if (key == "status") {
      reply.status = value.get<int>();
    } else if (key == "body") {
      reply.body = value.get<std::string>();
    } else if (key == "json") {
      // Dumped, not unwrapped: the JSON text "hi" is sent with its quotes, whereas "body" sends
      // the bare characters.
      reply.body = value.dump();
    } else if (key == "headers") {
      for (const auto& [name, text] : value.items()) {
        reply.headers.emplace_back(name, text.get<std::string>());
      }
    } else if (key == "delayMs") {
      reply.delay = std::chrono::milliseconds(value.get<std::int64_t>());
    } else if (key == "stall") {
      const auto where = value.get<std::string>();
      if (where != "head" && where != "body") throw std::invalid_argument("stall: head or body");
      reply.stall = where == "head" ? Stall::head : Stall::body;
    } else if (key == "bytesBeforeStall") {
      reply.bytes_before_stall = value.get<std::size_t>();
    } else if (key == "cutAfterBytes") {
      reply.cut_after_bytes = value.get<std::size_t>();
    } else if (key == "chunked") {
      reply.chunked = value.get<bool>();
    } else {
      // Refusing unknown keys makes a misspelt one fail loudly instead of quietly giving a default
      // reply.
      throw std::invalid_argument("unknown script key " + key);
    }
  }
  return reply;
}

}  // namespace wendle::standin::maker
