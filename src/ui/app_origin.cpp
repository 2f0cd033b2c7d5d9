#include "ui/app_origin.hpp"

namespace wendle::ui {

std::string app_url(std::string_view path) {
  std::string url(kAppOrigin);
  url += '/';
  if (path.starts_with('/')) path.remove_prefix(1);
  url += path;
  return url;
}

bool is_app_url(std::string_view url) {
  // The authority ends at the first "/" after the origin; requiring it right after "app" leaves no
  // room for a port, user information or a longer host name.
  std::string prefix(kAppOrigin);
  prefix += '/';
  return url.starts_with(prefix);
}

}  // namespace wendle::ui
