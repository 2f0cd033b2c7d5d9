#include "app/states/api_base_url.hpp"

#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"

#ifndef WENDLE_API_ORIGIN
#error "WENDLE_API_ORIGIN is set by the build"
#endif

namespace wendle::app {

std::string api_base_url(std::optional<std::string_view> override_value) {
  std::string url(override_value && base::is_valid_utf8(*override_value)
                      ? *override_value
                      : std::string_view(WENDLE_API_ORIGIN));
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string api_base_url_from_environment() {
  const auto value = platform::environment_variable("TARVO_API_BASE_URL");
  return api_base_url(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

}  // namespace wendle::app
