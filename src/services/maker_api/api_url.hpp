// Where a request to the maker's API goes, from the configured base URL and the API path.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::maker_api {

// The base with every trailing "/" removed, immediately followed by `path` (which begins with "/"
// and may carry a query): a base path stays, so "https://h/p//" and "/api/x" give
// "https://h/p/api/x". Fails with kUrlInvalid unless the result is an absolute URL (an empty or
// relative base).
[[nodiscard]] base::Result<std::string> join_api_url(std::string_view base_url,
                                                     std::string_view path);

// `path` resolved against the base as an absolute-path reference: the base's own path, query and
// fragment are replaced, so "https://h/p//" and "/api/x" give "https://h/api/x". Fails with
// kUrlInvalid unless the base is an absolute URL.
[[nodiscard]] base::Result<std::string> resolve_api_path(std::string_view base_url,
                                                         std::string_view path);

}  // namespace wendle::services::maker_api
