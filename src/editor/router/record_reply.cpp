/*
 * Takes a route's answer down to a parsed JSON tree, passing a failed answer's error through and
 * replacing a parse failure's own message with the caller's code.
 */
#include "editor/router/record_reply.hpp"

#include "base/json_text_reader.hpp"

namespace wendle::editor::router {

base::Result<base::JsonValue> value_reply(RouteAnswer answer, std::string_view response_invalid) {
  if (!answer) return base::fail(std::move(answer.error()));
  const auto* reply = std::get_if<JsonReply>(&*answer);
  if (reply == nullptr) return base::fail(response_invalid);
  auto value = base::parse_json_value(reply->text);
  if (!value) return base::fail(response_invalid);
  return std::move(*value);
}

}  // namespace wendle::editor::router
