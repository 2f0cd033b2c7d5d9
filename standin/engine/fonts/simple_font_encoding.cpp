/*
 * Builds 256-entry tables that turn a one-byte code into a character, and separately turns a glyph
 * name into a character. Each encoding starts from the same ASCII base, in which a code stands for
 * itself, and then overwrites or adds what differs. The name lookup searches two constant lists
 * before it tries a hexadecimal form. In both halves 0 means "no character". The tables are
 * returned by value and no state is kept between calls, so the functions can be called in any
 * order.
 */
#include "standin/engine/fonts/simple_font_encoding.hpp"

#include <charconv>
#include <utility>

namespace wendle::standin {
namespace {

// The glyph names of the printable ASCII codes 32 to 126, as the Standard encoding names them.
constexpr std::string_view kAsciiGlyphNames[] = {"space",       "exclam",
                                                 "quotedbl",    "numbersign",
                                                 "dollar",      "percent",
                                                 "ampersand",   "quoteright",
                                                 "parenleft",   "parenright",
                                                 "asterisk",    "plus",
                                                 "comma",       "hyphen",
                                                 "period",      "slash",
                                                 "zero",        "one",
                                                 "two",         "three",
                                                 "four",        "five",
                                                 "six",         "seven",
                                                 "eight",       "nine",
                                                 "colon",       "semicolon",
                                                 "less",        "equal",
                                                 "greater",     "question",
                                                 "at",          "A",
                                                 "B",           "C",
                                                 "D",           "E",
                                                 "F",           "G",
                                                 "H",           "I",
                                                 "J",           "K",
                                                 "L",           "M",
                                                 "N",           "O",
                                                 "P",           "Q",
                                                 "R",           "S",
                                                 "T",           "U",
                                                 "V",           "W",
                                                 "X",           "Y",
                                                 "Z",           "bracketleft",
                                                 "backslash",   "bracketright",
                                                 "asciicircum", "underscore",
                                                 "quoteleft",   "a",
                                                 "b",           "c",
                                                 "d",           "e",
                                                 "f",           "g",
                                                 "h",           "i",
                                                 "j",           "k",
                                                 "l",           "m",
                                                 "n",           "o",
                                                 "p",           "q",
                                                 "r",           "s",
                                                 "t",           "u",
                                                 "v",           "w",
                                                 "x",           "y",
                                                 "z",           "braceleft",
                                                 "bar",         "braceright",
                                                 "asciitilde"};

// Names outside the ASCII table that text in simple fonts often uses.
constexpr std::pair<std::string_view, char32_t> kOtherGlyphNames[] = {
    {"quotesingle", U'\''},   {"grave", U'`'},          {"quoteleft", 0x2018},
    {"quoteright", 0x2019},   {"quotedblleft", 0x201C}, {"quotedblright", 0x201D},
    {"endash", 0x2013},       {"emdash", 0x2014},       {"bullet", 0x2022},
    {"ellipsis", 0x2026},     {"fi", 0xFB01},           {"fl", 0xFB02},
    {"ff", 0xFB00},           {"ffi", 0xFB03},          {"ffl", 0xFB04},
    {"nbspace", 0x00A0},      {"Euro", 0x20AC},         {"dotlessi", 0x0131},
    {"dotlessj", 0x0237},     {"germandbls", 0x00DF},   {"ae", 0x00E6},
    {"oe", 0x0153},           {"oslash", 0x00F8},       {"AE", 0x00C6},
    {"OE", 0x0152},           {"Oslash", 0x00D8},       {"exclamdown", 0x00A1},
    {"questiondown", 0x00BF}, {"Gamma", 0x0393},        {"Delta", 0x0394},
    {"Theta", 0x0398},        {"Lambda", 0x039B},       {"Xi", 0x039E},
    {"Pi", 0x03A0},           {"Sigma", 0x03A3},        {"Upsilon", 0x03A5},
    {"Phi", 0x03A6},          {"Psi", 0x03A8},          {"Omega", 0x03A9},
    {"section", 0x00A7},      {"paragraph", 0x00B6},    {"dagger", 0x2020},
    {"daggerdbl", 0x2021},    {"sterling", 0x00A3},     {"copyright", 0x00A9},
    {"registered", 0x00AE},   {"degree", 0x00B0},       {"minus", 0x2212}};

CodeTable ascii_codes() {
  // The braces zero the whole array. Without them the entries that the loop skips, 0 to 31 and 127
  // to 255, would be indeterminate instead of undefined codes.
  CodeTable codes{};
  for (char32_t code = 32; code <= 126; ++code) codes[code] = code;
  return codes;
}

}  // namespace

// Fills the upper half in two steps over the ASCII base, because only part of it maps a code to
// itself. Code 127 is touched by neither step and stays 0.
CodeTable win_ansi_codes() {
  CodeTable codes = ascii_codes();
  // 0x80 to 0x9F: the Windows-1252 additions; the five holes stay undefined.
  constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Position i in the list belongs to code 0x80 + i, so the zeros must stay in place to keep later
  // entries aligned: index 5 gives 0x85 the ellipsis 0x2026, and index 1 leaves 0x81 undefined.
  for (int i = 0; i < 32; ++i) codes[0x80 + i] = kHigh[i];
  // From 0xA0 up the codes equal their Unicode values, as in Latin-1: 0xE9 stands for U+00E9.
  for (char32_t code = 0xA0; code <= 0xFF; ++code) codes[code] = code;
  return codes;
}

// Here the upper half is sparse and mostly out of step with Unicode, so it is given as code and
// character pairs. Code 0xE1, for example, is U+00C6, where WinAnsi has U+00E1.
CodeTable standard_codes() {
  CodeTable codes = ascii_codes();
  // The ASCII base put the straight quote and the grave accent at these two codes, but this
  // encoding has the curly quotes there. The straight forms move to 0xA9 and 0xC1 in the list
  // below, so these lines must run after the base is built.
  codes['\''] = 0x2019;
  codes['`'] = 0x2018;
  constexpr std::pair<int, char32_t> kHigh[] = {
      {0xA1, 0x00A1}, {0xA2, 0x00A2}, {0xA3, 0x00A3}, {0xA4, 0x2044}, {0xA5, 0x00A5},
      {0xA6, 0x0192}, {0xA7, 0x00A7}, {0xA8, 0x00A4}, {0xA9, 0x0027}, {0xAA, 0x201C},
      {0xAB, 0x00AB}, {0xAC, 0x2039}, {0xAD, 0x203A}, {0xAE, 0xFB01}, {0xAF, 0xFB02},
      {0xB1, 0x2013}, {0xB2, 0x2020}, {0xB3, 0x2021}, {0xB4, 0x00B7}, {0xB6, 0x00B6},
      {0xB7, 0x2022}, {0xB8, 0x201A}, {0xB9, 0x201E}, {0xBA, 0x201D}, {0xBB, 0x00BB},
      {0xBC, 0x2026}, {0xBD, 0x2030}, {0xBF, 0x00BF}, {0xC1, 0x0060}, {0xC2, 0x00B4},
      {0xC3, 0x02C6}, {0xC4, 0x02DC}, {0xC5, 0x00AF}, {0xC6, 0x02D8}, {0xC7, 0x02D9},
      {0xC8, 0x00A8}, {0xCA, 0x02DA}, {0xCB, 0x00B8}, {0xCD, 0x02DD}, {0xCE, 0x02DB},
      {0xCF, 0x02C7}, {0xD0, 0x2014}, {0xE1, 0x00C6}, {0xE3, 0x00AA}, {0xE8, 0x0141},
      {0xE9, 0x00D8}, {0xEA, 0x0152}, {0xEB, 0x00BA}, {0xF1, 0x00E6}, {0xF5, 0x0131},
      {0xF8, 0x0142}, {0xF9, 0x00F8}, {0xFA, 0x0153}, {0xFB, 0x00DF}};
  // A code without a pair, such as 0xB0 or 0xC0, keeps the 0 of the base.
  for (auto [code, character] : kHigh) codes[code] = character;
  return codes;
}

// Codes 39 and 96 remain the straight quote and the grave accent here, unlike in the Standard
// table.
CodeTable mac_roman_ascii_codes() { return ascii_codes(); }

// Tries the explicit pairs, then the ASCII names, then "uni" with four hexadecimal digits; the
// first match wins. Comparison is exact and case-sensitive, so "ae" and "AE" give different
// characters.
char32_t glyph_name_character(std::string_view name) {
  // This list has to come first. "quoteright" and "quoteleft" are in both lists, and the ASCII one
  // would give 39 and 96, the straight quote and the grave accent, instead of U+2019 and U+2018.
  for (const auto& [other, character] : kOtherGlyphNames) {
    if (name == other) return character;
  }
  // The character comes from the name's position, so the list must stay complete and in code
  // order: "A" is at index 33 and gives 32 + 33 = 65. Inserting or removing a name would shift all
  // those after it.
  for (std::size_t i = 0; i < std::size(kAsciiGlyphNames); ++i) {
    if (name == kAsciiGlyphNames[i]) return static_cast<char32_t>(32 + i);
  }
  // Seven characters leave room for exactly four digits, as in "uni20AC", which gives 0x20AC. A
  // longer name of several characters, such as "uni00410042", falls through to 0.
  if (name.size() == 7 && name.starts_with("uni")) {
    unsigned value = 0;
    const char* end = name.data() + name.size();
    auto [at, error] = std::from_chars(name.data() + 3, end, value, 16);
    // Requiring the parse to stop at the end rejects names with a stray character, such as
    // "uni20AG". Zero is refused because it already means no character, and 0xD800 to 0xDFFF
    // because surrogates are not characters on their own.
    if (error == std::errc() && at == end && value != 0 && (value < 0xD800 || value > 0xDFFF)) {
      return value;
    }
  }
  return 0;
}

}  // namespace wendle::standin
