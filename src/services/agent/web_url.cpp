#include "services/agent/web_url.hpp"

#include <algorithm>

#include "base/ascii_case.hpp"
#include "base/percent_encoding.hpp"
#include "base/url_path.hpp"
#include "base/utf8.hpp"
#include "services/agent/web_host.hpp"

namespace wendle::services::agent {
namespace {

// The percent-encode sets of the parts outside the path (base/url_path.hpp has the path's): each
// holds the C0 controls, DEL and every byte above 0x7E, and the punctuation named.
struct EncodeSet {
  std::string_view punctuation;
};
constexpr EncodeSet kFragmentSet{" \"<>`"};
constexpr EncodeSet kSpecialQuerySet{" \"#'<>"};
constexpr EncodeSet kUserinfoSet{" \"#<>?`{}/:;=@[\\]^|"};

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e || set.punctuation.find(c) != std::string_view::npos) {
      base::append_percent_escape(out, byte);
    } else {
      out += c;
    }
  }
}

std::string encoded(std::string_view text, EncodeSet set) {
  std::string out;
  append_encoded(out, text, set);
  return out;
}

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The standard's clean-up of the input: C0 controls and spaces dropped at both ends, tab, line
// feed and carriage return removed everywhere.
std::string cleaned_input(std::string_view text) {
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

bool is_scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// The scheme in lower case, taken off `rest` with its ":"; none when the text names none (which,
// without a base URL, does not parse).
std::optional<std::string> take_scheme(std::string_view& rest) {
  const std::size_t colon = rest.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = rest.substr(0, colon);
  const char first = base::ascii_lower(scheme[0]);
  if (first < 'a' || first > 'z' || !std::ranges::all_of(scheme, is_scheme_character))
    return std::nullopt;
  rest.remove_prefix(colon + 1);
  return base::ascii_lowercase(std::string(scheme));
}

// The port's digits into `url` (none for no digits or the scheme's default port); false for a
// text that is no port.
bool read_port(std::string_view digits, std::string_view scheme, WebUrl& url) {
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (digits.empty()) return true;
  std::uint32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  const std::uint32_t default_port = scheme == "https" ? 443 : 80;
  if (value != default_port) url.port = static_cast<std::uint16_t>(value);
  return true;
}

// The authority: user information up to the last "@" (its first ":" starting the password), then
// the host and an optional port after the first ":" outside brackets.
bool read_authority(std::string_view authority, WebUrl& url) {
  const std::size_t at_sign = authority.rfind('@');
  std::string_view host_and_port = authority;
  if (at_sign != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at_sign);
    const std::size_t colon = userinfo.find(':');
    url.username = encoded(userinfo.substr(0, colon), kUserinfoSet);
    if (colon != std::string_view::npos)
      url.password = encoded(userinfo.substr(colon + 1), kUserinfoSet);
    host_and_port = authority.substr(at_sign + 1);
  }
  bool in_brackets = false;
  std::size_t port_colon = std::string_view::npos;
  for (std::size_t i = 0; i < host_and_port.size() && port_colon == std::string_view::npos; ++i) {
    if (host_and_port[i] == '[') in_brackets = true;
    if (host_and_port[i] == ']') in_brackets = false;
    if (host_and_port[i] == ':' && !in_brackets) port_colon = i;
  }
  const std::string_view host_text = host_and_port.substr(0, port_colon);
  if (host_text.empty()) return false;
  auto host = parse_web_host(host_text);
  if (!host) return false;
  url.host = std::move(*host);
  if (port_colon == std::string_view::npos) return true;
  return read_port(host_and_port.substr(port_colon + 1), url.scheme, url);
}

}  // namespace

std::string WebUrl::text() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ':' + password;
    out += '@';
  }
  out += host;
  if (port) out += ':' + std::to_string(*port);
  for (const std::string& segment : path) out += '/' + segment;
  if (query) out += '?' + *query;
  if (fragment) out += '#' + *fragment;
  return out;
}

std::optional<WebUrl> parse_web_url(std::string_view text) {
  if (!base::is_valid_utf8(text)) return std::nullopt;
  const std::string input = cleaned_input(text);
  std::string_view rest = input;
  auto scheme = take_scheme(rest);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  WebUrl url{.scheme = std::move(*scheme)};

  // However many slashes (of either kind) follow the scheme, the authority comes next.
  rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  const std::size_t authority_end = std::min(rest.find_first_of("/\\?#"), rest.size());
  if (!read_authority(rest.substr(0, authority_end), url)) return std::nullopt;
  rest.remove_prefix(authority_end);

  if (rest.starts_with('/') || rest.starts_with('\\')) rest.remove_prefix(1);
  const std::size_t path_end = std::min(rest.find_first_of("?#"), rest.size());
  url.path = base::url_path_segments(rest.substr(0, path_end));
  rest.remove_prefix(path_end);
  if (rest.starts_with('?')) {
    const std::size_t query_end = std::min(rest.find('#'), rest.size());
    url.query = encoded(rest.substr(1, query_end - 1), kSpecialQuerySet);
    rest.remove_prefix(query_end);
  }
  if (rest.starts_with('#')) url.fragment = encoded(rest.substr(1), kFragmentSet);
  return url;
}

}  // namespace wendle::services::agent
