// The maker's API base URL as configured: TARVO_API_BASE_URL when it holds valid text, else the
// origin built into the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendle::services::maker_api {

// The origin built into the program: an https origin without a path, a setting of the build.
std::string_view built_in_api_origin();

// `variable` (the outcome of reading TARVO_API_BASE_URL: none when it is unset) as it stands when
// it is valid UTF-8, even when empty; otherwise the built-in origin. Removes nothing: a caller
// that joins a path drops the trailing "/" itself.
std::string default_api_base_url(std::optional<std::string_view> variable);

// The same with the variable read now, so that a changed environment counts at the next request.
std::string default_api_base_url_from_environment();

}  // namespace wendle::services::maker_api
