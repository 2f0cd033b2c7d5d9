/*
 * Walks a CFF table from its header to the charset and expands that into one CID per glyph. The
 * header leads to the name INDEX, whose end is where the top DICT INDEX starts; the first top DICT
 * then gives the offsets of the glyph programs and of the charset. The glyph programs are read
 * only for their number, which tells how many CIDs to collect, as the charset does not store its
 * own length.
 */
#include "standin/engine/fonts/cff_charset.hpp"

#include <map>

#include "standin/engine/fonts/big_endian.hpp"

namespace wendle::standin {
namespace {

// An INDEX of the table: where its items lie, and where the data after it starts.
struct Index {
  std::vector<std::string_view> items;
  std::size_t end = 0;
};

std::optional<Index> index_at(std::string_view cff, std::size_t at) {
  const std::uint32_t count = u16_at(cff, at);
  // An empty INDEX is its two count bytes alone, with no offset size or offsets after them.
  if (count == 0) return Index{{}, at + 2};
  const std::uint32_t offset_size = u8_at(cff, at + 2);
  if (offset_size < 1 || offset_size > 4) return std::nullopt;
  const auto offset = [&](std::uint32_t i) {
    std::uint32_t value = 0;
    for (std::uint32_t k = 0; k < offset_size; ++k)
      value = (value << 8) | u8_at(cff, at + 3 + i * offset_size + k);
    return value;
  };
  // Offsets count from the byte before the data.
  const std::size_t base = at + 3 + (static_cast<std::size_t>(count) + 1) * offset_size - 1;
  // With `at` 10, two items and one-byte offsets, the offsets lie at 13 to 15 and the data starts
  // at 16; `base` is 15, so that offset 1 means byte 16.
  Index index;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t first = offset(i);
    const std::uint32_t last = offset(i + 1);
    // Offsets start at 1 and never fall, so a 0, which is also what a read past the end gives,
    // rejects the table.
    if (first < 1 || last < first || base + last > cff.size()) return std::nullopt;
    index.items.push_back(cff.substr(base + first, last - first));
  }
  index.end = base + offset(count);
  return index;
}

// The operators of a DICT with their integer operands (a real operand reads as 0: none of the
// operators read here takes one). An escaped operator 12 x is 1200 + x.
std::map<int, std::vector<long>> dict_of(std::string_view dict) {
  std::map<int, std::vector<long>> out;
  std::vector<long> operands;
  for (std::size_t at = 0; at < dict.size();) {
    const std::uint32_t b = u8_at(dict, at);
    if (b <= 21) {
      int op = static_cast<int>(b);
      at += 1;
      if (b == 12) op = 1200 + static_cast<int>(u8_at(dict, at++));
      // Operands come before their operator, so they are collected until one appears and then
      // start afresh. A repeated operator keeps its last operands.
      out[op] = std::move(operands);
      operands.clear();
    } else if (b == 28) {
      operands.push_back(i16_at(dict, at + 1));
      at += 3;
    } else if (b == 29) {
      operands.push_back(static_cast<std::int32_t>(u32_at(dict, at + 1)));
      at += 5;
    } else if (b == 30) {
      // A real: nibbles up to the one that ends it.
      for (++at; at < dict.size(); ++at) {
        const std::uint32_t pair = u8_at(dict, at);
        if ((pair & 0x0F) == 0x0F || (pair >> 4) == 0x0F) break;
      }
      ++at;
      operands.push_back(0);
    } else if (b >= 32 && b <= 246) {
      // One byte covers -107 to 107: 139 is 0 and 246 is 107.
      operands.push_back(static_cast<long>(b) - 139);
      at += 1;
    } else if (b >= 247 && b <= 250) {
      // Two bytes carry on from there: 247 0 is 108 and 250 255 is 3 * 256 + 255 + 108 = 1131. The
      // next branch mirrors this for -108 to -1131.
      operands.push_back((static_cast<long>(b) - 247) * 256 + u8_at(dict, at + 1) + 108);
      at += 2;
    } else if (b >= 251 && b <= 254) {
      operands.push_back(-(static_cast<long>(b) - 251) * 256 - u8_at(dict, at + 1) - 108);
      at += 2;
    } else {
      at += 1;
    }
  }
  return out;
}

constexpr int kCharsetOperator = 15;
constexpr int kCharStringsOperator = 17;
constexpr int kRosOperator = 1230;

}  // namespace

std::optional<std::vector<std::uint16_t>> cff_glyph_cids(std::string_view cff) {
  const auto names = index_at(cff, u8_at(cff, 2));
  if (!names) return std::nullopt;
  const auto top_dicts = index_at(cff, names->end);
  if (!top_dicts || top_dicts->items.empty()) return std::nullopt;
  const auto top = dict_of(top_dicts->items.front());
  const auto charset = top.find(kCharsetOperator);
  const auto charstrings = top.find(kCharStringsOperator);
  if (!top.contains(kRosOperator) || charstrings == top.end() || charstrings->second.empty())
    return std::nullopt;
  const auto glyphs = index_at(cff, static_cast<std::size_t>(charstrings->second.front()));
  if (!glyphs) return std::nullopt;
  const std::size_t count = glyphs->items.size();
  // Glyph 0 always has CID 0 and is left out of the charset, so the list below starts with glyph
  // 1.
  std::vector<std::uint16_t> cids{0};
  // Offsets 0 to 2 name the predefined charsets, which a CID-keyed font never uses.
  if (charset == top.end() || charset->second.empty() || charset->second.front() <= 2)
    return std::nullopt;
  std::size_t at = static_cast<std::size_t>(charset->second.front());
  const std::uint32_t format = u8_at(cff, at++);
  if (format > 2) return std::nullopt;
  while (cids.size() < count) {
    if (at + 2 > cff.size()) return std::nullopt;
    const std::uint32_t first = u16_at(cff, at);
    if (format == 0) {
      cids.push_back(static_cast<std::uint16_t>(first));
      at += 2;
      continue;
    }
    // Formats 1 and 2 hold ranges and differ only in the size of this number, which excludes the
    // first CID: first 100 with 3 left gives 100 to 103. The last range is cut off at the glyph
    // count.
    const std::uint32_t left = format == 1 ? u8_at(cff, at + 2) : u16_at(cff, at + 2);
    at += format == 1 ? 3 : 4;
    for (std::uint32_t k = 0; k <= left && cids.size() < count; ++k)
      cids.push_back(static_cast<std::uint16_t>(first + k));
  }
  // Matters only for a font of no glyphs, where the entry for glyph 0 has to go again.
  cids.resize(count);
  return cids;
}

}  // namespace wendle::standin
