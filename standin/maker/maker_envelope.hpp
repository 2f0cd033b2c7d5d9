// The maker's reply envelope and the parts of a request every path of the stand-in reads: its
// JSON body and its bearer token.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "scripted_reply.hpp"

namespace wendle::standin::maker {

// HTTP 200 with {"code": 0, "data": data}.
ScriptedReply maker_success(nlohmann::json data);

// HTTP `status` with {"code": status, "message": message}.
ScriptedReply maker_refusal(int status, std::string_view message);

// The request's body as JSON, or null when it is not JSON.
nlohmann::json request_json(const httplib::Request& request);

// The value after "Bearer " in the request's Authorization header, or none.
std::optional<std::string> bearer_token(const httplib::Request& request);

}  // namespace wendle::standin::maker
