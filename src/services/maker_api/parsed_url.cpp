/*
 * Wraps libcurl's URL API. Both parsers load a fresh handle and let take_apart copy its parts into
 * a ParsedUrl, so the result does not depend on the handle. A failure to get a handle, to parse or
 * to read a part ends as kUrlInvalid.
 */
#include "services/maker_api/parsed_url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/ascii_case.hpp"
#include "services/maker_api/maker_api_errors.hpp"

namespace wendle::services::maker_api {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// Copies the string libcurl allocates, then frees it; on failure out keeps its old value.
bool read_part(CURLU* handle, CURLUPart part, unsigned flags, std::string& out) {
  char* value = nullptr;
  if (curl_url_get(handle, part, &value, flags) != CURLUE_OK) return false;
  out = value;
  curl_free(value);
  return true;
}

base::Result<ParsedUrl> take_apart(CURLU* handle) {
  ParsedUrl url;
  // CURLU_DEFAULT_PORT fills in a port the URL leaves out, so an https URL without a port and one
  // with :443 both read 443 and can match in same_origin.
  if (!read_part(handle, CURLUPART_URL, 0, url.text) ||
      !read_part(handle, CURLUPART_SCHEME, 0, url.scheme) ||
      !read_part(handle, CURLUPART_HOST, 0, url.host) ||
      !read_part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT, url.port)) {
    return base::fail(kUrlInvalid);
  }
  url.scheme = base::ascii_lowercase(std::move(url.scheme));
  url.host = base::ascii_lowercase(std::move(url.host));
  return url;
}

}  // namespace

base::Result<ParsedUrl> parse_absolute_url(std::string_view text) {
  UrlHandle handle(curl_url());
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
    return base::fail(kUrlInvalid);
  }
  return take_apart(handle.get());
}

base::Result<ParsedUrl> resolve_url_reference(std::string_view base, std::string_view reference) {
  UrlHandle handle(curl_url());
  // Setting a URL on a handle that already holds one resolves it against the first, so the base
  // must be set before the reference.
  if (!handle ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK) {
    return base::fail(kUrlInvalid);
  }
  return take_apart(handle.get());
}

bool same_origin(const ParsedUrl& a, const ParsedUrl& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace wendle::services::maker_api
