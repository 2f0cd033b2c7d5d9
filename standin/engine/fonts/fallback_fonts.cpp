#include "standin/engine/fonts/fallback_fonts.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/read_file_if_present.hpp"
#include "platform/system_font_folders.hpp"

namespace wendle::standin {
namespace {

namespace fs = std::filesystem;

// The Noto CJK collections are 20 to 27 MB.
constexpr std::size_t kLargestFontFile = 64u << 20;

// An installed face, found by its file's name and its PostScript name, read on first use.
class InstalledFace {
 public:
  InstalledFace(std::string file, std::string postscript_name, FontLook look)
      : file_(std::move(file)), postscript_name_(std::move(postscript_name)), look_(look) {}

  const FontLook& look() const { return look_; }
  const std::string& postscript_name() const { return postscript_name_; }

  // The face; null when no font folder holds it.
  std::shared_ptr<const SfntFont> font() const {
    std::call_once(read_, [this] { font_ = find(); });
    return font_;
  }

 private:
  std::shared_ptr<const SfntFont> find() const {
    for (const auto& folder :
         platform::system_font_folders(platform::UserFolders::from_environment())) {
      std::error_code error;
      for (fs::recursive_directory_iterator
               it(folder, fs::directory_options::skip_permission_denied, error),
           end;
           !error && it != end; it.increment(error)) {
        if (it->path().filename() != file_) continue;
        auto bytes = platform::read_file_if_present(it->path(), kLargestFontFile);
        if (!bytes || !*bytes) continue;
        for (std::size_t face = 0; face < SfntFont::face_count(**bytes); ++face) {
          auto font = SfntFont::read(**bytes, face);
          if (font && font->postscript_name() == postscript_name_) return font;
        }
      }
    }
    return nullptr;
  }

  std::string file_;
  std::string postscript_name_;
  FontLook look_;
  mutable std::once_flag read_;
  mutable std::shared_ptr<const SfntFont> font_;
};

// A deque: the faces are built in place and never move.
const std::deque<InstalledFace>& installed_faces() {
  static const std::deque<InstalledFace> faces = [] {
    std::deque<InstalledFace> out;
    out.emplace_back("NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular", FontLook{false, false});
    out.emplace_back("NotoSansCJK-Bold.ttc", "NotoSansCJKsc-Bold", FontLook{false, true});
    out.emplace_back("NotoSerifCJK-Regular.ttc", "NotoSerifCJKsc-Regular", FontLook{true, false});
    out.emplace_back("NotoSerifCJK-Bold.ttc", "NotoSerifCJKsc-Bold", FontLook{true, true});
    out.emplace_back("DejaVuSans.ttf", "DejaVuSans", FontLook{false, false});
    out.emplace_back("DejaVuSans-Bold.ttf", "DejaVuSans-Bold", FontLook{false, true});
    out.emplace_back("DejaVuSerif.ttf", "DejaVuSerif", FontLook{true, false});
    out.emplace_back("DejaVuSerif-Bold.ttf", "DejaVuSerif-Bold", FontLook{true, true});
    return out;
  }();
  return faces;
}

// How far a face's look is from the one wanted: the style first, then the weight.
int distance(const FontLook& face, const FontLook& wanted) {
  return (face.serif != wanted.serif ? 2 : 0) + (face.bold != wanted.bold ? 1 : 0);
}

}  // namespace

std::optional<FallbackFont> fallback_font(const std::u32string& characters, FontLook look) {
  // The faces in the order they are tried: the closest look first, Noto before DejaVu within one.
  std::vector<const InstalledFace*> order;
  for (const auto& face : installed_faces()) order.push_back(&face);
  std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
    return distance(a->look(), look) < distance(b->look(), look);
  });
  for (const InstalledFace* face : order) {
    auto font = face->font();
    if (!font) continue;
    bool shows_all = true;
    for (char32_t c : characters) shows_all = shows_all && (c == U' ' || font->glyph_of(c));
    if (shows_all) return FallbackFont{"font-system-" + face->postscript_name(), std::move(font)};
  }
  return std::nullopt;
}

}  // namespace wendle::standin
