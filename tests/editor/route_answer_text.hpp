// How the router tests read an answer in one expectation: its error code or its JSON text.
#pragma once

#include <string>
#include <variant>

#include "editor/router/route_request.hpp"

namespace wendle::editor::router::route_answer_text {

// The answer's error code, or "(answered)" when the route succeeded.
inline std::string error_of(const RouteAnswer& answer) {
  return answer ? "(answered)" : answer.error().code;
}

// The answer's JSON text, or "error <code>".
inline std::string text_of(const RouteAnswer& answer) {
  return answer ? std::get<JsonReply>(*answer).text : "error " + answer.error().code;
}

}  // namespace wendle::editor::router::route_answer_text
