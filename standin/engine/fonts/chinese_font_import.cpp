/*
 * Collects font files by walking folders and writes the list as a JSON cache. The search judges a
 * file by its extension and name, ignoring case, and returns a sorted list without duplicates. The
 * writer takes any such list, even an empty one, and puts the finished file in place in one step,
 * so a reader finds either the former cache or the complete new one.
 */
#include "standin/engine/fonts/chinese_font_import.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "base/ascii_case.hpp"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::standin {
namespace {

bool is_font_file(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 4> extensions{".ttf", ".otf", ".ttc", ".otc"};
  std::string extension = base::ascii_lowercase(path.extension().string());
  return std::ranges::find(extensions, extension) != extensions.end();
}

// Judged by the file name alone: reading the fonts' tables is more than a stand-in needs.
bool names_chinese_font(const std::filesystem::path& path) {
  // Marks must be in lower case, as the name is lowered before the search. They match anywhere in
  // it: `NotoSansCJK-Regular.ttc` is found by "cjk".
  static constexpr std::array<std::string_view, 20> marks{
      "cjk",        "wqy",        "wenquanyi",  "droidsansfallback",
      "sourcehan",  "source-han", "notosanssc", "notoserifsc",
      "notosanstc", "arphic",     "uming",      "ukai",
      "simsun",     "simhei",     "simkai",     "simfang",
      "msyh",       "yahei",      "fangsong",   "lxgw"};
  std::string name = base::ascii_lowercase(path.filename().string());
  return std::ranges::any_of(
      marks, [&](std::string_view mark) { return name.find(mark) != std::string::npos; });
}

}  // namespace

std::vector<std::filesystem::path> find_chinese_fonts(
    const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> out;
  for (const auto& folder : folders) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // An error ends the walk of this folder only: fonts already found stay, and the next folder
    // starts with a fresh `error`.
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      std::error_code ignored;
      if (it->is_regular_file(ignored) && is_font_file(it->path()) &&
          names_chinese_font(it->path())) {
        out.push_back(it->path());
      }
    }
  }
  // `std::unique` drops only neighbouring duplicates, so the sort has to come first. Duplicates
  // arise when one given folder lies inside another.
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

[[nodiscard]] base::Result<> write_chinese_font_cache(
    const std::filesystem::path& font_dir, const std::vector<std::filesystem::path>& fonts) {
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& font : fonts) {
    std::error_code error;
    auto size = std::filesystem::file_size(font, error);
    // The family is just the file name without its extension, and a font whose size cannot be read
    // is listed with size 0.
    entries.push_back(
        {{"path", font.string()}, {"family", font.stem().string()}, {"size", error ? 0 : size}});
  }
  nlohmann::json cache{{"version", 1}, {"fonts", std::move(entries)}};
  // File names need not be UTF-8; with `replace` a bad byte becomes a replacement character, where
  // the default handler would throw.
  std::string text = cache.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  auto target = font_dir / kChineseFontCacheName;
  // The temporary file shares the target's folder because a rename cannot cross file systems; the
  // process id keeps two importing processes apart.
  auto temporary =
      font_dir / (std::string(kChineseFontCacheName) + ".tmp-" + std::to_string(::getpid()));
  platform::UniqueFd file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!file) {
    return base::fail("cannot create " + temporary.string() + ": " +
                      platform::system_error_text(errno));
  }
  auto written = platform::write_all(file.get(), text);
  // The data is flushed before the rename, so that a crash does not leave the final name on a
  // partly written file.
  if (!written || ::fsync(file.get()) != 0) {
    ::unlink(temporary.c_str());
    return base::fail("cannot write " + temporary.string());
  }
  file.reset();
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    ::unlink(temporary.c_str());
    return base::fail("cannot rename the cache: " + error.message());
  }
  return {};
}

}  // namespace wendle::standin
