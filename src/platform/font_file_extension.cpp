#include "platform/font_file_extension.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace wendle::platform {

std::optional<std::string> font_file_extension(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 4> kFontExtensions{"ttf", "otf", "ttc", "otc"};
  // std::filesystem's extension keeps the dot and already leaves a leading dot out.
  const std::string dotted = path.extension().string();
  if (dotted.size() != 4) return std::nullopt;
  std::string extension = dotted.substr(1);
  // Three ASCII letters are the only three-character texts that can equal one of the four, so
  // bytes outside ASCII (and thereby any text that is not UTF-8) fail the comparison below.
  std::ranges::transform(extension, extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (std::ranges::find(kFontExtensions, extension) == kFontExtensions.end()) return std::nullopt;
  return extension;
}

}  // namespace wendle::platform
