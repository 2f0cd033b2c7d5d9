#include "standin/engine/fonts/system_cjk_font.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "base/ascii_case.hpp"
#include "platform/read_file_if_present.hpp"
#include "platform/system_font_folders.hpp"
#include "standin/engine/fonts/chinese_font_import.hpp"

namespace wendle::standin {
namespace {

constexpr const char* kPostscriptName = "NotoSansCJKsc-Regular";
// Debian's collection of the Noto Sans CJK faces is some 19 MB.
constexpr std::size_t kLargestFontFile = 64u << 20;

// The first face of the Noto Sans CJK files among `files` (in their order) with that PostScript
// name; null when none is.
std::shared_ptr<const SfntFont> noto_sans_cjk_sc_face(
    const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    // Only the Noto Sans CJK files are read: each of the others is as large.
    if (base::ascii_lowercase(file.filename().string()).find("notosanscjk") == std::string::npos)
      continue;
    auto bytes = platform::read_file_if_present(file, kLargestFontFile);
    if (!bytes || !*bytes) continue;
    const std::size_t faces = SfntFont::face_count(**bytes);
    for (std::size_t face = 0; face < faces; ++face) {
      auto font = SfntFont::read(**bytes, face);
      if (font && font->postscript_name() == kPostscriptName) return font;
    }
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const SfntFont> system_cjk_font() {
  // Read once: the face is some 16 MB, and the system's fonts do not change under the engine.
  static const std::shared_ptr<const SfntFont> font = noto_sans_cjk_sc_face(
      find_chinese_fonts(platform::system_font_folders(platform::UserFolders::from_environment())));
  return font;
}

}  // namespace wendle::standin
