#include "standin/engine/fonts/fallback_fonts.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <tuple>
#include <utility>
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

// The installed face that stands in for a font a document names without embedding it, where
// readers draw it with that face: the 14 standard fonts with URW's metric-compatible ones
// (fonts-urw-base35), the standard CID fonts with the Noto CJK face of their script and style;
// and DejaVu's faces for themselves (a subset of one lacks what it never used).
const std::deque<std::pair<std::string, InstalledFace>>& named_faces() {
  static const std::deque<std::pair<std::string, InstalledFace>> faces = [] {
    std::deque<std::pair<std::string, InstalledFace>> out;
    const auto urw = [&](const char* name, const char* face, bool serif, bool bold) {
      out.emplace_back(
          std::piecewise_construct, std::forward_as_tuple(name),
          std::forward_as_tuple(std::string(face) + ".otf", face, FontLook{serif, bold}));
    };
    urw("Times-Roman", "NimbusRoman-Regular", true, false);
    urw("Times-Bold", "NimbusRoman-Bold", true, true);
    urw("Times-Italic", "NimbusRoman-Italic", true, false);
    urw("Times-BoldItalic", "NimbusRoman-BoldItalic", true, true);
    urw("Helvetica", "NimbusSans-Regular", false, false);
    urw("Helvetica-Bold", "NimbusSans-Bold", false, true);
    urw("Helvetica-Oblique", "NimbusSans-Italic", false, false);
    urw("Helvetica-BoldOblique", "NimbusSans-BoldItalic", false, true);
    urw("Courier", "NimbusMonoPS-Regular", false, false);
    urw("Courier-Bold", "NimbusMonoPS-Bold", false, true);
    urw("Courier-Oblique", "NimbusMonoPS-Italic", false, false);
    urw("Courier-BoldOblique", "NimbusMonoPS-BoldItalic", false, true);
    urw("Symbol", "StandardSymbolsPS", false, false);
    urw("ZapfDingbats", "D050000L", false, false);
    const auto noto = [&](const char* name, const char* file, const char* face, bool serif) {
      out.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                       std::forward_as_tuple(file, face, FontLook{serif, false}));
    };
    noto("STSong-Light", "NotoSerifCJK-Regular.ttc", "NotoSerifCJKsc-Regular", true);
    noto("STSongStd-Light", "NotoSerifCJK-Regular.ttc", "NotoSerifCJKsc-Regular", true);
    noto("STHeiti-Regular", "NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular", false);
    noto("MSung-Light", "NotoSerifCJK-Regular.ttc", "NotoSerifCJKtc-Regular", true);
    noto("MHei-Medium", "NotoSansCJK-Regular.ttc", "NotoSansCJKtc-Regular", false);
    noto("HeiseiMin-W3", "NotoSerifCJK-Regular.ttc", "NotoSerifCJKjp-Regular", true);
    noto("HeiseiKakuGo-W5", "NotoSansCJK-Regular.ttc", "NotoSansCJKjp-Regular", false);
    noto("HYSMyeongJo-Medium", "NotoSerifCJK-Regular.ttc", "NotoSerifCJKkr-Regular", true);
    noto("HYGoThic-Medium", "NotoSansCJK-Regular.ttc", "NotoSansCJKkr-Regular", false);
    for (const char* face :
         {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSansMono",
          "DejaVuSansMono-Bold", "DejaVuSansCondensed", "DejaVuSansCondensed-Bold",
          "DejaVuSerifCondensed", "DejaVuSerifCondensed-Bold"}) {
      const std::string name(face);
      out.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                       std::forward_as_tuple(name + ".ttf", name,
                                             FontLook{name.find("Serif") != std::string::npos,
                                                      name.ends_with("-Bold")}));
    }
    return out;
  }();
  return faces;
}

// Whether `font` shows every character of `characters`.
bool shows_all(const SfntFont& font, const std::u32string& characters) {
  return std::all_of(characters.begin(), characters.end(),
                     [&](char32_t c) { return c == U' ' || font.glyph_of(c); });
}

// How far a face's look is from the one wanted: the style first, then the weight.
int distance(const FontLook& face, const FontLook& wanted) {
  return (face.serif != wanted.serif ? 2 : 0) + (face.bold != wanted.bold ? 1 : 0);
}

}  // namespace

std::optional<FallbackFont> fallback_font(const std::u32string& characters, FontLook look,
                                          std::string_view font_name) {
  for (const auto& [name, face] : named_faces()) {
    if (name != font_name) continue;
    auto font = face.font();
    if (font && shows_all(*font, characters)) {
      return FallbackFont{"font-system-" + face.postscript_name(), std::move(font)};
    }
  }
  // The faces in the order they are tried: the closest look first, Noto before DejaVu within one.
  std::vector<const InstalledFace*> order;
  for (const auto& face : installed_faces()) order.push_back(&face);
  std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
    return distance(a->look(), look) < distance(b->look(), look);
  });
  for (const InstalledFace* face : order) {
    auto font = face->font();
    if (font && shows_all(*font, characters))
      return FallbackFont{"font-system-" + face->postscript_name(), std::move(font)};
  }
  return std::nullopt;
}

}  // namespace wendle::standin
