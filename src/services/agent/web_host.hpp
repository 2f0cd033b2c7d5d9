// The host of a web address (an http or https URL) as the WHATWG URL standard parses and writes
// it: an IPv6 address in brackets, an IPv4 address in any of the forms the standard reads
// ("127.1", "0x7f.0.0.1", "2130706433"), or a domain in its ASCII form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendle::services::agent {

// The serialized host of `input` (the URL's host text, percent escapes and all): "[" and the
// compressed lower-case IPv6 address and "]"; the IPv4 address in dotted decimal; or the domain
// as domain_to_ascii gives it. None for a text the standard refuses.
[[nodiscard]] std::optional<std::string> parse_web_host(std::string_view input);

}  // namespace wendle::services::agent
