/*
 * Trims the base URL that the maker API service picks.
 */
#include "app/states/api_base_url.hpp"

#include "services/maker_api/default_api_base_url.hpp"

namespace wendle::app {

// Every trailing slash goes: "host/api//" becomes "host/api", and a text of slashes alone becomes
// empty.
std::string api_base_url(std::optional<std::string_view> override_value) {
  std::string url = services::maker_api::default_api_base_url(override_value);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string api_base_url_from_environment() {
  return api_base_url(services::maker_api::default_api_base_url_from_environment());
}

}  // namespace wendle::app
