/*
 * Builds the maker's JSON envelopes on top of json_reply and takes the JSON body and bearer token
 * out of a request, reporting malformed input as null or none.
 */
#include "maker_envelope.hpp"

#include <utility>

namespace wendle::standin::maker {

ScriptedReply maker_success(nlohmann::json data) {
  return json_reply(200, {{"code", 0}, {"data", std::move(data)}});
}

ScriptedReply maker_refusal(int status, std::string_view message) {
  return json_reply(status, {{"code", status}, {"message", message}});
}

nlohmann::json request_json(const httplib::Request& request) {
  auto value = nlohmann::json::parse(request.body, nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

std::optional<std::string> bearer_token(const httplib::Request& request) {
  constexpr std::string_view kBearer = "Bearer ";
  const std::string header = request.get_header_value("Authorization");
  // The match is case-sensitive and wants the space: "Bearer abc" gives "abc", "bearer abc" gives
  // none.
  if (!header.starts_with(kBearer)) return std::nullopt;
  return header.substr(kBearer.size());
}

}  // namespace wendle::standin::maker
