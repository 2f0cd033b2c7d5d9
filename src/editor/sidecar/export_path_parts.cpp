/*
 * Splits paths purely as text, without resolving links or "..". The results are views into the
 * caller's path, so they must not outlive it; the literal "/" from parent_of is the one exception.
 * Trailing slashes are dropped first, so "/a/b/" reads like "/a/b".
 */
#include "editor/sidecar/export_path_parts.hpp"

#include <algorithm>

#include "base/ascii_case.hpp"

namespace wendle::editor::sidecar {
namespace {

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool is_system_path_text(std::string_view path) {
  return path.find('\0') == std::string_view::npos;
}

bool is_absolute_path(std::string_view path) {
  return path.starts_with('/') && is_system_path_text(path);
}

std::optional<std::string_view> file_name_of(std::string_view path) {
  path = without_trailing_slashes(path);
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

std::optional<std::string_view> extension_of(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  // "a.tar.gz" gives "gz", while "report." gives an empty extension, which is not the same as
  // none. stem_of uses the same test, so the two agree on where a name splits.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

std::string_view stem_of(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

bool has_extension(std::string_view path, std::string_view expected) {
  const auto name = file_name_of(path);
  const auto extension = name ? extension_of(*name) : std::nullopt;
  return extension && base::equals_ignoring_ascii_case(*extension, expected);
}

std::optional<std::string_view> parent_of(std::string_view path) {
  path = without_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (path.empty() || slash == std::string_view::npos) return std::nullopt;
  // Trimmed again for doubled slashes: "/a//b.pdf" leaves "/a/" and then "/a". "/b.pdf" leaves
  // nothing, which stands for the root.
  std::string_view parent = without_trailing_slashes(path.substr(0, slash));
  return parent.empty() ? std::string_view{"/"} : parent;
}

}  // namespace wendle::editor::sidecar
