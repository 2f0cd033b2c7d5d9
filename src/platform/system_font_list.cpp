#include "platform/system_font_list.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "platform/system_font_scan.hpp"

namespace wendle::platform {
namespace {

namespace fs = std::filesystem;

std::string lower_case_stem(const fs::path& path) {
  const std::string stem = base::lossy_utf8(path.stem().string());
  // g_utf8_strdown applies the full rules (one character may become several).
  std::unique_ptr<gchar, decltype(&g_free)> lowered(
      g_utf8_strdown(stem.data(), static_cast<gssize>(stem.size())), &g_free);
  return lowered ? std::string(lowered.get()) : stem;
}

}  // namespace

void sort_by_font_stem(std::vector<fs::path>& paths) {
  // Keys once per path rather than once per comparison.
  std::vector<std::pair<std::string, fs::path>> keyed;
  keyed.reserve(paths.size());
  for (fs::path& path : paths) keyed.emplace_back(lower_case_stem(path), std::move(path));
  // std::string compares as unsigned bytes, and an empty stem (no stem) comes before any other.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, fs::path>::first);
  for (std::size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].second);
}

std::vector<fs::path> list_system_fonts(const std::vector<fs::path>& folders) {
  std::vector<fs::path> fonts = scan_system_font_dirs(folders);
  sort_by_font_stem(fonts);
  if (fonts.size() > kSystemFontLimit) fonts.resize(kSystemFontLimit);
  return fonts;
}

std::string system_font_id(const fs::path& path) {
  return "system-" + base::sha256_hex(base::lossy_utf8(path.native()));
}

std::optional<fs::path> find_system_font_path(const std::vector<fs::path>& fonts,
                                              std::string_view font_id) {
  auto found = std::ranges::find_if(
      fonts, [font_id](const fs::path& path) { return system_font_id(path) == font_id; });
  if (found == fonts.end()) return std::nullopt;
  return *found;
}

}  // namespace wendle::platform
