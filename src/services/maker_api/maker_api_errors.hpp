// The error codes of the maker API client; each service turns them into its own.
#pragma once

#include <string_view>

namespace wendle::services::maker_api {

// A text that is not an absolute URL.
inline constexpr std::string_view kUrlInvalid = "maker_api_url_invalid";
// The HTTP library could not be set up.
inline constexpr std::string_view kClientUnavailable = "maker_api_client_unavailable";

}  // namespace wendle::services::maker_api
