#include "standin/engine/fonts/glyph_list.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace wendle::standin {
namespace {

// Where texlive-base puts the lists.
constexpr const char* kGlyphList =
    "/usr/share/texlive/texmf-dist/fonts/map/glyphlist/glyphlist.txt";
constexpr const char* kTexGlyphList =
    "/usr/share/texlive/texmf-dist/fonts/map/glyphlist/texglyphlist.txt";

using NameTable = std::unordered_map<std::string, std::u32string>;

// "0066 0069": code points in hexadecimal, one or more, separated by spaces; empty when one is
// not a code point.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value, 16);
    if (error != std::errc() || value > 0x10FFFF) return {};
    out.push_back(static_cast<char32_t>(value));
    at = static_cast<std::size_t>(end - text.data());
  }
  return out;
}

// Adds the entries "name;XXXX[ XXXX...][,alternative...]" of the list at `path` that `table` does
// not hold yet; an entry's first reading is the one kept.
void add_list(NameTable& table, const char* path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    std::string_view reading = std::string_view(line).substr(semicolon + 1);
    reading = reading.substr(0, reading.find(','));
    while (!reading.empty() && (reading.back() == '\r' || reading.back() == ' '))
      reading.remove_suffix(1);
    auto characters = code_points(reading);
    if (!characters.empty()) table.try_emplace(line.substr(0, semicolon), std::move(characters));
  }
}

const NameTable& names() {
  // Read once: the lists do not change under the engine.
  static const NameTable table = [] {
    NameTable read;
    add_list(read, kGlyphList);
    add_list(read, kTexGlyphList);
    return read;
  }();
  return table;
}

bool is_upper_hex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return !text.empty();
}

bool is_character(std::uint32_t value) {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// One component of a name (no period, no underscore in it).
std::u32string component_characters(std::string_view name) {
  if (auto found = names().find(std::string(name)); found != names().end()) return found->second;
  // "uni" and groups of four upper-case hex digits, each a character of the BMP.
  if (name.starts_with("uni") && name.size() > 3 && (name.size() - 3) % 4 == 0 &&
      is_upper_hex(name.substr(3))) {
    std::u32string out;
    for (std::size_t at = 3; at < name.size(); at += 4) {
      std::uint32_t value = 0;
      std::from_chars(name.data() + at, name.data() + at + 4, value, 16);
      if (!is_character(value)) return {};
      out.push_back(static_cast<char32_t>(value));
    }
    return out;
  }
  // "u" and four to six upper-case hex digits, one character.
  if (name.starts_with('u') && name.size() >= 5 && name.size() <= 7 &&
      is_upper_hex(name.substr(1))) {
    std::uint32_t value = 0;
    std::from_chars(name.data() + 1, name.data() + name.size(), value, 16);
    if (is_character(value)) return std::u32string(1, static_cast<char32_t>(value));
  }
  return {};
}

}  // namespace

std::u32string glyph_name_characters(std::string_view name) {
  if (auto whole = names().find(std::string(name)); whole != names().end()) return whole->second;
  name = name.substr(0, name.find('.'));
  std::u32string out;
  while (!name.empty()) {
    const std::size_t underscore = name.find('_');
    const auto characters = component_characters(name.substr(0, underscore));
    if (characters.empty()) return {};
    out += characters;
    if (underscore == std::string_view::npos) break;
    name.remove_prefix(underscore + 1);
  }
  return out;
}

}  // namespace wendle::standin
