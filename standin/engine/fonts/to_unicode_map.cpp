/*
 * Turns the program text of a ToUnicode CMap into a code length and a table from code to
 * characters. Tokens other than words are held back until a word arrives, and the words that end a
 * codespace, bfchar or bfrange section read the held tokens as its operands. The code length is
 * settled after the last token, since a codespace range outranks the lengths of the mapped codes.
 */
#include "standin/engine/fonts/to_unicode_map.hpp"

#include <algorithm>
#include <vector>

#include "standin/engine/fonts/cmap_tokens.hpp"

namespace wendle::standin {
namespace {

// The characters of a destination string, UTF-16BE in the map.
std::u32string characters_of(const std::string& bytes) {
  std::u32string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Two bytes make one unit, high byte first, and a surrogate pair makes one character: D8 3D DE
    // 00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const char32_t unit = (char32_t{static_cast<unsigned char>(bytes[i])} << 8) |
                          static_cast<unsigned char>(bytes[i + 1]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = (char32_t{static_cast<unsigned char>(bytes[i + 2])} << 8) |
                           static_cast<unsigned char>(bytes[i + 3]);
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// A range's destination moves on with its code: its last character counts up.
std::u32string shifted(std::u32string characters, std::uint32_t by) {
  // A start of "fi" moved by 1 gives "fj"; taking the string by value leaves the caller's start
  // unchanged for the next code.
  if (!characters.empty()) characters.back() += by;
  return characters;
}

}  // namespace

ToUnicodeMap read_to_unicode_map(std::string_view cmap) {
  ToUnicodeMap map;
  std::size_t mapped_length = 0;
  bool codespace_seen = false;
  CMapTokens tokens(cmap);
  std::vector<CMapToken> pending;
  for (CMapToken token = tokens.next(); token.kind != CMapToken::Kind::end; token = tokens.next()) {
    if (token.kind != CMapToken::Kind::word) {
      pending.push_back(std::move(token));
      continue;
    }
    if (token.bytes == "endcodespacerange") {
      for (const auto& bound : pending) {
        if (bound.kind == CMapToken::Kind::hex && !bound.bytes.empty()) {
          // Both bounds of a range count and the longest wins: <00> <FF> followed by <8140> <9FFC>
          // gives 2.
          map.code_length = std::max(codespace_seen ? map.code_length : 0, bound.bytes.size());
          codespace_seen = true;
        }
      }
    } else if (token.bytes == "endbfchar") {
      for (std::size_t i = 0; i + 1 < pending.size(); i += 2) {
        if (pending[i].kind != CMapToken::Kind::hex || pending[i + 1].kind != CMapToken::Kind::hex)
          break;
        mapped_length = std::max(mapped_length, pending[i].bytes.size());
        map.characters[cmap_code(pending[i].bytes)] = characters_of(pending[i + 1].bytes);
      }
    } else if (token.bytes == "endbfrange") {
      for (std::size_t i = 0; i + 2 < pending.size();) {
        if (pending[i].kind != CMapToken::Kind::hex || pending[i + 1].kind != CMapToken::Kind::hex)
          break;
        const std::uint32_t first = cmap_code(pending[i].bytes);
        const std::uint32_t last = cmap_code(pending[i + 1].bytes);
        mapped_length = std::max(mapped_length, pending[i].bytes.size());
        // A range wider than any real font's codes is not a map of glyphs.
        const bool sane = last >= first && last - first < 0x10000;
        if (pending[i + 2].kind == CMapToken::Kind::hex) {
          const std::u32string start = characters_of(pending[i + 2].bytes);
          for (std::uint32_t code = first; sane && code <= last; ++code) {
            map.characters[code] = shifted(start, code - first);
          }
          i += 3;
          continue;
        }
        if (pending[i + 2].kind != CMapToken::Kind::open) break;
        std::size_t at = i + 3;
        // The strings past `last` are walked too, though not stored, so that `i` can step over the
        // closing bracket: with the opening bracket at 2 and three strings, `at` stops at 6 and
        // `i` becomes 7.
        for (std::uint32_t code = first;
             at < pending.size() && pending[at].kind == CMapToken::Kind::hex; ++at, ++code) {
          if (sane && code <= last) map.characters[code] = characters_of(pending[at].bytes);
        }
        i = at + 1;
      }
    }
    // Clearing at a begin word drops the entry count written before it, which would otherwise be
    // read as the section's first operand.
    if (token.bytes.starts_with("begin") || token.bytes.starts_with("end")) pending.clear();
  }
  if (!codespace_seen && mapped_length > 0) map.code_length = mapped_length;
  map.code_length = std::clamp<std::size_t>(map.code_length, 1, 2);
  return map;
}

}  // namespace wendle::standin
