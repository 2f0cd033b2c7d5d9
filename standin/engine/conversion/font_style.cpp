#include "standin/engine/conversion/font_style.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/utf8.hpp"

namespace wendle::standin {
namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool contains_any(const std::string& text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// TeX's Computer Modern and Latin Modern fonts by their file names (CMBX12, LMRoman10-Bold...):
// the families a reader has, and the weight and slant that the names' letters tell.
bool tex_font_style(const std::string& name, FontStyle& style) {
  struct Face {
    std::string_view prefix;
    std::string_view family;
    bool bold;
    bool italic;
  };
  static constexpr std::array<Face, 14> kFaces = {{
      {"cmbxti", "Latin Modern Roman", true, true},
      {"cmbxsl", "Latin Modern Roman", true, true},
      {"cmbx", "Latin Modern Roman", true, false},
      {"cmssbx", "Latin Modern Sans", true, false},
      {"cmssi", "Latin Modern Sans", false, true},
      {"cmss", "Latin Modern Sans", false, false},
      {"cmitt", "Latin Modern Mono", false, true},
      {"cmsltt", "Latin Modern Mono", false, true},
      {"cmtt", "Latin Modern Mono", false, false},
      {"cmti", "Latin Modern Roman", false, true},
      {"cmsl", "Latin Modern Roman", false, true},
      {"cmmi", "Latin Modern Math", false, true},
      {"cmb", "Latin Modern Roman", true, false},
      {"cm", "Latin Modern Roman", false, false},
  }};
  const std::string lower = lowered(name);
  for (const Face& face : kFaces) {
    if (lower.starts_with(face.prefix) && lower.size() > face.prefix.size() &&
        (std::isdigit(static_cast<unsigned char>(lower[face.prefix.size()])) ||
         face.prefix == "cm")) {
      style = {std::string(face.family), face.bold, face.italic};
      return true;
    }
  }
  if (lower.starts_with("lm")) {
    style.family = lower.starts_with("lmmono")   ? "Latin Modern Mono"
                   : lower.starts_with("lmsans") ? "Latin Modern Sans"
                                                 : "Latin Modern Roman";
    style.bold = contains_any(lower, {"bold", "demi"});
    style.italic = contains_any(lower, {"italic", "oblique", "slant"});
    return true;
  }
  return false;
}

// The PDF's standard faces (Times, Helvetica, Courier) under their own names and those of the
// metric-compatible clones that documents embed (URW's Nimbus fonts of Ghostscript and TeX, the
// Liberation fonts): named by the family every word processor knows with those metrics, which
// Word has and LibreOffice finds its clone for. An unknown name ("NimbusRomNo9L") would be set
// in a fallback face, often wider, and the lines would no longer fit where the PDF has them.
std::string_view standard_family(const std::string& lower_family) {
  struct Clone {
    std::string_view family;  // lower case, without spaces
    std::string_view standard;
  };
  static constexpr std::array<Clone, 15> kClones = {{
      {"times", "Times New Roman"},
      {"timesnewroman", "Times New Roman"},
      {"timesroman", "Times New Roman"},
      {"nimbusromno9l", "Times New Roman"},
      {"nimbusroman", "Times New Roman"},
      {"liberationserif", "Times New Roman"},
      {"helvetica", "Arial"},
      {"arial", "Arial"},
      {"nimbussanl", "Arial"},
      {"nimbussans", "Arial"},
      {"liberationsans", "Arial"},
      {"courier", "Courier New"},
      {"couriernew", "Courier New"},
      {"nimbusmonl", "Courier New"},
      {"liberationmono", "Courier New"},
  }};
  for (const Clone& clone : kClones)
    if (lower_family == clone.family) return clone.standard;
  if (lower_family.starts_with("nimbusmono")) return "Courier New";  // NimbusMonoPS
  return {};
}

}  // namespace

FontStyle font_style_of(std::string_view name) {
  FontStyle style;
  const std::string full(name);
  if (tex_font_style(full, style)) return style;
  const std::string lower = lowered(full);
  // What follows the family names the style, in URW's short words too ("ReguItal", "MediItal",
  // "ReguObli"; their Times' "Medi" is its bold).
  const std::size_t cut = std::min(lower.find(','), lower.find('-'));
  const std::string tail = cut == std::string::npos ? std::string() : lower.substr(cut);
  style.bold = contains_any(lower, {"bold", "black", "heavy", "semibold", "demi"}) ||
               (lower.starts_with("nimbusromno9l") && tail.starts_with("-medi"));
  style.italic = contains_any(lower, {"italic", "oblique", "slant", "-it"}) ||
                 contains_any(tail, {"ital", "obli"});
  // The family is what stands before the style: "Arial,Bold", "Helvetica-BoldOblique",
  // "TimesNewRomanPS-BoldMT".
  std::string family = full.substr(0, std::min(full.find(','), full.find('-')));
  for (std::string_view tail : {"PSMT", "MT", "PS"}) {
    if (family.size() > tail.size() && family.ends_with(tail)) {
      family.resize(family.size() - tail.size());
      break;
    }
  }
  std::string key;
  for (char c : lowered(family))
    if (c != ' ') key += c;
  const std::string_view standard = standard_family(key);
  style.family = family.empty() ? "Times New Roman" : standard.empty() ? family : standard;
  return style;
}

std::string east_asian_language(std::string_view text) {
  bool han = false;
  for (char32_t c : base::utf8_code_points(text)) {
    if ((c >= 0x3040 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff)) return "ja-JP";
    if ((c >= 0xac00 && c <= 0xd7af) || (c >= 0x1100 && c <= 0x11ff) ||
        (c >= 0x3130 && c <= 0x318f))
      return "ko-KR";
    if ((c >= 0x2e80 && c <= 0x2fff) || (c >= 0x3000 && c <= 0x303f) ||
        (c >= 0x3400 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) ||
        (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2ffff))
      han = true;
  }
  return han ? "zh-CN" : "";
}

}  // namespace wendle::standin
