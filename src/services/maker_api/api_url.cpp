/*
 * Builds request URLs from a base and an API path, by appending the path or by resolving it; both
 * count on the URL parser to turn down a base that is not absolute.
 */
#include "services/maker_api/api_url.hpp"

#include "services/maker_api/parsed_url.hpp"

namespace wendle::services::maker_api {

base::Result<std::string> join_api_url(std::string_view base_url, std::string_view path) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  std::string url = std::string(base_url) + std::string(path);
  auto parsed = parse_absolute_url(url);
  if (!parsed) return base::fail(parsed.error());
  // The joined text goes back as written, not in the parser's normalised form.
  return url;
}

base::Result<std::string> resolve_api_path(std::string_view base_url, std::string_view path) {
  auto base = parse_absolute_url(base_url);
  if (!base) return base::fail(base.error());
  return base::transform(resolve_url_reference(base->text, path),
                         [](ParsedUrl url) { return std::move(url.text); });
}

}  // namespace wendle::services::maker_api
