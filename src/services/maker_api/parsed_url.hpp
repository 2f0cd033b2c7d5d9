// Absolute URLs as libcurl's URL parser reads them, so that what is checked is what is fetched.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::maker_api {

struct ParsedUrl {
  std::string text;    // normalised by the parser
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address in brackets
  std::string port;    // given, or the scheme's default
};

// Fails with kUrlInvalid unless `text` is an absolute URL.
[[nodiscard]] base::Result<ParsedUrl> parse_absolute_url(std::string_view text);

// `reference` (absolute, or relative as a Location header may hold it) resolved against `base`.
[[nodiscard]] base::Result<ParsedUrl> resolve_url_reference(std::string_view base,
                                                            std::string_view reference);

// Same scheme, host and port.
bool same_origin(const ParsedUrl& a, const ParsedUrl& b);

}  // namespace wendle::services::maker_api
