// What every request of the agent to the maker's agent API shares: "Authorization" with "Bearer "
// and a bearer value, a JSON body with "Content-Type: application/json", no other header of the
// program's own (no "bundle"), and a reply envelope whose "code" counts only as a JSON integer.
//
// A bearer value holding a control character is never sent: the HTTP client refuses the request
// before anything goes out (HttpOutcome::not_sent), so a token or ticket from outside cannot end
// the header early and add one of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "services/maker_api/http_exchange.hpp"

namespace wendle::services::agent {

[[nodiscard]] maker_api::HttpRequest bearer_request(std::string_view method, std::string_view url,
                                                    std::string_view bearer,
                                                    std::optional<std::string> json_body);

// The reply's top-level "code" when the reply is an object and its "code" a JSON integer (0.0,
// "0", null and a missing code are none).
std::optional<std::int64_t> envelope_code(const base::JsonValue& reply);

// The reply body read as one JSON value; none when it is not one.
std::optional<base::JsonValue> reply_json(std::string_view body);

}  // namespace wendle::services::agent
