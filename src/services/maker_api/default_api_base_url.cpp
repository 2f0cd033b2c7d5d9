/*
 * Picks the API base URL from the environment variable or the build's origin and returns it as a
 * string the caller owns.
 */
#include "services/maker_api/default_api_base_url.hpp"

#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"

#ifndef WENDLE_API_ORIGIN
#error "WENDLE_API_ORIGIN is set by the build"
#endif

namespace wendle::services::maker_api {

std::string_view built_in_api_origin() { return WENDLE_API_ORIGIN; }

std::string default_api_base_url(std::optional<std::string_view> variable) {
  // An empty variable counts as set here; join_api_url then fails on it with kUrlInvalid.
  if (variable && base::is_valid_utf8(*variable)) return std::string(*variable);
  return std::string(built_in_api_origin());
}

std::string default_api_base_url_from_environment() {
  const auto value = platform::environment_variable("TARVO_API_BASE_URL");
  return default_api_base_url(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

}  // namespace wendle::services::maker_api
