// A route's reply read as a record of the command boundary, or as one value tree: the one way a
// command, or the application, reads a reply it looks into.
#pragma once

#include <string_view>
#include <utility>
#include <variant>

#include "base/json_error.hpp"
#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/router/route_request.hpp"

namespace wendle::editor::router {

// A record's reader from JSON text (the types layer's parse_... functions, which keep each record's
// reading in one place).
template <class Record>
using ReplyReader = base::JsonResult<Record> (*)(std::string_view text);

// The answer's record, read by `read`. A failed answer passes its error on unchanged. A byte reply,
// or a JSON reply that does not read, fails with `response_invalid` and no detail: the reader's
// message may quote the reply, and a reply may carry a ticket or a token, which must never reach an
// error text.
template <class Record>
[[nodiscard]] base::Result<Record> record_reply(RouteAnswer answer, ReplyReader<Record> read,
                                                std::string_view response_invalid) {
  if (!answer) return base::fail(std::move(answer.error()));
  const auto* reply = std::get_if<JsonReply>(&*answer);
  if (reply == nullptr) return base::fail(response_invalid);
  auto record = read(reply->text);
  if (!record) return base::fail(response_invalid);
  return std::move(*record);
}

// The answer's JSON reply as one value tree, for a caller that keeps the value or reads members of
// it itself rather than a record; fails as record_reply does, for the same reasons.
[[nodiscard]] base::Result<base::JsonValue> value_reply(RouteAnswer answer,
                                                        std::string_view response_invalid);

}  // namespace wendle::editor::router
