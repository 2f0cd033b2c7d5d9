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
  static constexpr std::array<Face, 26> kFaces = {{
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
      // The EC fonts in the cm-super Type 1 versions pdfTeX embeds (SFRM1000, SFBX1200...).
      {"sfbi", "Latin Modern Roman", true, true},
      {"sfbx", "Latin Modern Roman", true, false},
      {"sfcc", "Latin Modern Roman", false, false},
      {"sfit", "Latin Modern Mono", false, true},
      {"sfrm", "Latin Modern Roman", false, false},
      {"sfsi", "Latin Modern Sans", false, true},
      {"sfsl", "Latin Modern Roman", false, true},
      {"sfss", "Latin Modern Sans", false, false},
      {"sfsx", "Latin Modern Sans", true, false},
      {"sfti", "Latin Modern Roman", false, true},
      {"sftt", "Latin Modern Mono", false, false},
      {"sfxc", "Latin Modern Roman", true, false},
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

// The text faces of TeX's txfonts and pxfonts (rtxr, t1xb, rpxi...), clones of Times and
// Palatino (their math italic too), by the face they clone and the weight and slant their last
// letters tell; `family` is the name's part before any "-" (dvips writes "rtxr-Slant_167"), in
// lower case.
bool tex_clone_style(const std::string& family, FontStyle& style) {
  struct Clone {
    std::string_view prefixes[3];
    std::string_view standard;
  };
  static constexpr Clone kClones[] = {{{"tx", "rtx", "t1x"}, "Times New Roman"},
                                      {{"px", "rpx", "t1px"}, "Palatino Linotype"}};
  struct Shape {
    std::string_view letters;
    bool bold;
    bool italic;
  };
  static constexpr Shape kShapes[] = {{"r", false, false}, {"b", true, false},  {"i", false, true},
                                      {"bi", true, true},  {"sl", false, true}, {"bsl", true, true},
                                      {"mi", false, true}};  // math italic
  for (const Clone& clone : kClones) {
    for (std::string_view prefix : clone.prefixes) {
      for (const Shape& shape : kShapes) {
        if (family.size() == prefix.size() + shape.letters.size() && family.starts_with(prefix) &&
            family.ends_with(shape.letters)) {
          style.family = clone.standard;
          style.bold = shape.bold;
          style.italic = style.italic || shape.italic;
          return true;
        }
      }
    }
  }
  return false;
}

// The PostScript faces (Times, Helvetica, Courier, Palatino, Bookman, New Century Schoolbook,
// Avant Garde, Zapf Chancery, Symbol) under their own names and those of the metric-compatible
// clones that documents embed (URW's fonts of Ghostscript and TeX, old and new, TeX Gyre, the
// Liberation and Croscore fonts), by their PostScript names' families and their programs' own:
// named by the family word processors know with those metrics, which Word has and LibreOffice
// finds its clone for (fontconfig's metric aliases). An unknown name ("NimbusRomNo9L") would be
// set in a fallback face, often wider, and the lines would no longer fit where the PDF has them.
std::string_view standard_family(const std::string& lower_family) {
  struct Clone {
    std::string_view family;  // lower case, without spaces
    std::string_view standard;
  };
  static constexpr std::array<Clone, 55> kClones = {{
      {"times", "Times New Roman"},
      {"timesnewroman", "Times New Roman"},
      {"timesroman", "Times New Roman"},
      {"nimbusromno9l", "Times New Roman"},
      {"nimbusromanno9l", "Times New Roman"},
      {"nimbusroman", "Times New Roman"},
      {"liberationserif", "Times New Roman"},
      {"tinos", "Times New Roman"},
      {"texgyretermes", "Times New Roman"},
      {"helvetica", "Arial"},
      {"arial", "Arial"},
      {"nimbussanl", "Arial"},
      {"nimbussansl", "Arial"},
      {"nimbussans", "Arial"},
      {"liberationsans", "Arial"},
      {"arimo", "Arial"},
      {"texgyreheros", "Arial"},
      {"courier", "Courier New"},
      {"couriernew", "Courier New"},
      {"nimbusmonl", "Courier New"},
      {"nimbusmonol", "Courier New"},
      {"liberationmono", "Courier New"},
      {"cousine", "Courier New"},
      {"texgyrecursor", "Courier New"},
      {"palatino", "Palatino Linotype"},
      {"palatinolinotype", "Palatino Linotype"},
      {"urwpalladiol", "Palatino Linotype"},
      {"palladiourw", "Palatino Linotype"},
      {"p052", "Palatino Linotype"},
      {"texgyrepagella", "Palatino Linotype"},
      {"bookman", "Bookman Old Style"},
      {"itcbookman", "Bookman Old Style"},
      {"bookmanoldstyle", "Bookman Old Style"},
      {"urwbookmanl", "Bookman Old Style"},
      {"urwbookman", "Bookman Old Style"},
      {"texgyrebonum", "Bookman Old Style"},
      {"newcenturyschlbk", "Century Schoolbook"},
      {"newcenturyschoolbook", "Century Schoolbook"},
      {"centuryschoolbook", "Century Schoolbook"},
      {"centuryschl", "Century Schoolbook"},
      {"centuryschoolbookl", "Century Schoolbook"},
      {"c059", "Century Schoolbook"},
      {"texgyreschola", "Century Schoolbook"},
      {"avantgarde", "ITC Avant Garde Gothic"},
      {"itcavantgardegothic", "ITC Avant Garde Gothic"},
      {"urwgothicl", "ITC Avant Garde Gothic"},
      {"urwgothic", "ITC Avant Garde Gothic"},
      {"texgyreadventor", "ITC Avant Garde Gothic"},
      {"zapfchancery", "ITC Zapf Chancery"},
      {"urwchanceryl", "ITC Zapf Chancery"},
      {"z003", "ITC Zapf Chancery"},
      {"texgyrechorus", "ITC Zapf Chancery"},
      {"symbol", "Symbol"},
      {"standardsyml", "Symbol"},
      {"standardsymbols", "Symbol"},  // StandardSymbolsPS
  }};
  for (const Clone& clone : kClones)
    if (lower_family == clone.family) return clone.standard;
  if (lower_family.starts_with("nimbusmono")) return "Courier New";  // NimbusMonoPS
  return {};
}

// The key `standard_family` knows a family by: lower case, without spaces.
std::string family_key(std::string_view family) {
  std::string key;
  for (char c : lowered(family))
    if (c != ' ') key += c;
  return key;
}

// The name without the CMap that LuaTeX and others append to a composite font's
// ("TeXGyrePagella-Regular-Identity-H").
std::string without_cmap(std::string_view name) {
  for (std::string_view cmap : {"-Identity-H", "-Identity-V"}) {
    if (name.size() > cmap.size() && name.ends_with(cmap))
      return std::string(name.substr(0, name.size() - cmap.size()));
  }
  return std::string(name);
}

}  // namespace

FontStyle font_style_of(std::string_view name, const ProgramFamily* program) {
  FontStyle style;
  const std::string full = without_cmap(name);
  if (tex_font_style(full, style)) return style;
  const std::string lower = lowered(full);
  style.italic = lower.find("slant") != std::string::npos;
  if (tex_clone_style(lower.substr(0, lower.find('-')), style)) return style;
  // What follows the family names the style, in URW's short words too ("ReguItal", "MediItal",
  // "ReguObli", "BdIta"; their Times' "Medi" is its bold).
  const std::size_t cut = std::min(lower.find(','), lower.find('-'));
  const std::string tail = cut == std::string::npos ? std::string() : lower.substr(cut);
  style.bold = contains_any(lower, {"bold", "black", "heavy", "semibold", "demi"}) ||
               (lower.starts_with("nimbusromno9l") && tail.starts_with("-medi")) ||
               tail.starts_with("-bdita");
  style.italic = contains_any(lower, {"italic", "oblique", "slant", "-it"}) ||
                 contains_any(tail, {"ital", "obli", "bdita"});
  if (program) {
    style.bold = style.bold || program->bold;
    style.italic = style.italic || program->italic;
  }
  // The family is what stands before the style: "Arial,Bold", "Helvetica-BoldOblique",
  // "TimesNewRomanPS-BoldMT".
  std::string family = full.substr(0, std::min(full.find(','), full.find('-')));
  for (std::string_view tail : {"PSMT", "MT", "PS"}) {
    if (family.size() > tail.size() && family.ends_with(tail)) {
      family.resize(family.size() - tail.size());
      break;
    }
  }
  std::string_view standard = standard_family(family_key(family));
  if (standard.empty() && program) standard = standard_family(family_key(program->family));
  if (!standard.empty()) {
    style.family = standard;
  } else if (program) {
    style.family = program->family;
  } else {
    style.family = family.empty() ? "Times New Roman" : family;
  }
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
