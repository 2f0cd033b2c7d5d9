#include "services/agent/agent_link.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "base/ascii_case.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::services::agent {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// The part, or none when the URL has none (or it cannot be read).
std::optional<std::string> part_of(CURLU* handle, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(handle, part, &value, 0) != CURLUE_OK) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// The parser decodes the escapes of a host and writes the host back decoded: "%7f" would reach the
// browser as a raw DEL, which no link may hold (the parser itself refuses one in a link's text).
bool has_control_character(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

base::Result<std::string> check_agent_link(std::string_view link) {
  UrlHandle handle(curl_url());
  // The parser reads C strings: a NUL inside the text would cut it short unnoticed.
  if (!handle || link.find('\0') != std::string_view::npos ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(link).c_str(), 0) != CURLUE_OK) {
    return base::fail(kAgentLinkInvalid);
  }
  const auto scheme = part_of(handle.get(), CURLUPART_SCHEME);
  const auto host = part_of(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty() || has_control_character(*host))
    return base::fail(kAgentLinkInvalid);
  const std::string lower_scheme = base::ascii_lowercase(*scheme);
  if (lower_scheme != "http" && lower_scheme != "https") return base::fail(kAgentLinkInvalid);
  for (CURLUPart credential : {CURLUPART_USER, CURLUPART_PASSWORD}) {
    if (!part_of(handle.get(), credential).value_or("").empty())
      return base::fail(kAgentLinkInvalid);
  }
  if (curl_url_set(handle.get(), CURLUPART_SCHEME, lower_scheme.c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_HOST, base::ascii_lowercase(*host).c_str(), 0) !=
          CURLUE_OK) {
    return base::fail(kAgentLinkInvalid);
  }
  auto text = part_of(handle.get(), CURLUPART_URL);
  if (!text) return base::fail(kAgentLinkInvalid);
  return std::move(*text);
}

}  // namespace wendle::services::agent
