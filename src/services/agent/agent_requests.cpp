/*
 * Builds the agent's outgoing requests and takes apart the envelopes that come back. Callers send
 * what bearer_request returns, give the reply's body to reply_json and the parsed value to
 * envelope_code. An absent or unusable code comes back empty, which compares unequal to 0 and so
 * never counts as success.
 */
#include "services/agent/agent_requests.hpp"

#include <limits>

#include "base/json_text_reader.hpp"

namespace wendle::services::agent {

maker_api::HttpRequest bearer_request(std::string_view method, std::string_view url,
                                      std::string_view bearer,
                                      std::optional<std::string> json_body) {
  maker_api::HttpRequest request;
  request.method = std::string(method);
  request.url = std::string(url);
  request.headers.push_back({"Authorization", "Bearer " + std::string(bearer)});
  if (json_body) {
    request.body = std::move(*json_body);
    request.content_type = "application/json";
  }
  return request;
}

std::optional<std::int64_t> envelope_code(const base::JsonValue& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto code = reply.find("code");
  if (code == reply.end()) return std::nullopt;
  if (code->is_number_unsigned()) {
    const auto value = code->get<std::uint64_t>();
    // The cast would turn a code such as 18446744073709551615 into -1, so a value above the signed
    // maximum counts as no code.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (code->is_number_integer()) return code->get<std::int64_t>();
  return std::nullopt;
}

std::optional<base::JsonValue> reply_json(std::string_view body) {
  auto value = base::parse_json_value(body);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace wendle::services::agent
