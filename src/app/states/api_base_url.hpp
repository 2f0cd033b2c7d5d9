// The base URL of the maker's API that the account and telemetry states use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendle::app {

// The override when it is set to valid UTF-8 text, else the built-in origin; trailing "/" removed
// in both cases.
std::string api_base_url(std::optional<std::string_view> override_value);

// The same, with the override read from TARVO_API_BASE_URL.
std::string api_base_url_from_environment();

}  // namespace wendle::app
