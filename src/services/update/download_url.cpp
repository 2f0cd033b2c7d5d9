/*
 * Parses a link with libcurl's URL API and judges it by the parts libcurl reports instead of
 * searching the text itself. One handle holds the parsed link while url_part copies the parts out,
 * so the returned strings outlive the handle. Credentials are checked first, then the presence of
 * the needed parts, then the scheme.
 */
#include "services/update/download_url.hpp"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

#include "services/update/update_errors.hpp"

namespace wendle::services::update {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// The part's text; none when the URL has no such part (or it cannot be read).
std::optional<std::string> url_part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, part, &value, flags) != CURLUE_OK) return std::nullopt;
  std::string text(value);
  // curl_url_get allocates the text and leaves it to the caller, who must release it with
  // curl_free; hence the copy.
  curl_free(value);
  return text;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    // Changes just the ASCII capitals, so the result does not depend on the locale and bytes of
    // UTF-8 text stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

base::Result<maker_api::ParsedUrl> validate_download_url(std::string_view text) {
  UrlHandle handle(curl_url());
  // With no flags set, libcurl refuses text without a scheme, so a relative link such as
  // "/setup.zip" fails here.
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
    return base::fail(kUpdateInvalidDownload);
  }
  // A user name or password would carry credentials to whatever host the link names.
  const auto user = url_part(handle.get(), CURLUPART_USER);
  const auto password = url_part(handle.get(), CURLUPART_PASSWORD);
  // A part that is present but empty does not count as a credential.
  if ((user && !user->empty()) || (password && !password->empty())) {
    return base::fail(kUpdateInvalidDownload, "credentials in the link");
  }
  auto url = url_part(handle.get(), CURLUPART_URL);
  auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
  auto host = url_part(handle.get(), CURLUPART_HOST);
  // The flag fills in the scheme's own port when the link names none, "443" for https; the URL
  // text above is read without it and gains no port.
  auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!url || !scheme || !host || host->empty() || !port) return base::fail(kUpdateInvalidDownload);
  *scheme = lower_ascii(std::move(*scheme));
  // libcurl parses other schemes too, such as ftp, so a successful parse does not settle this.
  if (*scheme != "http" && *scheme != "https") {
    return base::fail(kUpdateInvalidDownload, "not an http or https link");
  }
  return maker_api::ParsedUrl{.text = std::move(*url),
                              .scheme = std::move(*scheme),
                              .host = lower_ascii(std::move(*host)),
                              .port = std::move(*port)};
}

}  // namespace wendle::services::update
