// A web address (an http or https URL) read by the rules of the WHATWG URL standard, as a browser
// reads the links it is handed, and written back in the standard's normalised form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::services::agent {

struct WebUrl {
  std::string scheme;  // "http" or "https"
  std::string username;
  std::string password;
  std::string host;                   // serialized (see parse_web_host); never empty
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::vector<std::string> path;      // at least one segment
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The URL serialized: scheme and host in lower case (an IPv4 or IPv6 host in its canonical
  // form, a domain in its ASCII form), "/" as the path of an address that has none, and every
  // byte the standard encodes in a part percent-encoded.
  [[nodiscard]] std::string text() const;
};

// `text` parsed by the standard's basic URL parser, without a base URL. None for a text that does
// not parse, that is not UTF-8, or whose scheme is not http or https (letters in either case).
[[nodiscard]] std::optional<WebUrl> parse_web_url(std::string_view text);

}  // namespace wendle::services::agent
