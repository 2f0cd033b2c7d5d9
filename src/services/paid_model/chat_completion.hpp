// The one request of a metered call that is not enveloped: the chat completion, which carries the
// sidecar's frozen material byte for byte with the call's ticket, and whose answer is the model
// service's own. Its reply is read strictly: one choice that stopped, no tool calls, and a content
// that is one JSON text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"

namespace wendle::services::paid_model {

// 5 s to connect, 180 s until the last byte of the reply, a reply of at most 1 MiB, redirects not
// followed.
maker_api::HttpClientSettings chat_completion_client_settings();

// A client of its own for one chat completion. Errors: "model_paid_unavailable".
[[nodiscard]] base::Result<std::shared_ptr<const maker_api::HttpClient>>
make_chat_completion_client();

// POSTs `body` (moved into the request, never re-encoded) to the API base followed by
// "/api/model-paid/chat/completions" with the bearer `token`, the header "X-Model-Call-Ticket"
// and the JSON content type, and reads the reply whatever its status. The parsed reply of a 2xx
// status. Errors: "model_network_failed" (no usable URL, a header that cannot be carried, no
// reply, the reply not read whole), "model_response_invalid" (over 1 MiB, not JSON),
// map_paid_model_error's code for any other status.
[[nodiscard]] base::Result<base::JsonValue> send_chat_completion(
    const maker_api::HttpClient& client, std::string_view token, std::string_view ticket,
    std::string body);

// What send_chat_completion makes of the reply that came: the parsed reply of a 2xx status, or the
// errors it gives for a reply.
[[nodiscard]] base::Result<base::JsonValue> read_chat_completion_reply(maker_api::HttpReply& reply);

// The model's content, parsed: the reply's "choices" must hold exactly one element whose
// "finish_reason" is "stop", whose "message" has no "tool_calls" or "function_call" (absent or
// null), and whose "message" "content" is a string of at most 131,072 bytes holding one JSON text
// (white space around it allowed). Any JSON value is a payload; the sidecar judges it. Errors:
// "model_response_invalid".
[[nodiscard]] base::Result<base::JsonValue> check_chat_completion(const base::JsonValue& reply);

}  // namespace wendle::services::paid_model
