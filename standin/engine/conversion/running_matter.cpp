#include "standin/engine/conversion/running_matter.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

namespace wendle::standin {
namespace {

// The share of the page's height, at its top and at its foot, that running matter stands in.
constexpr double kBand = 0.12;

std::string text_of(const TextBlock& block) {
  std::string text;
  for (const TextLine& line : block.lines) {
    if (!text.empty()) text += ' ';
    text += line_text(line);
  }
  return text;
}

// The block's text with its numbers as "#", its letters in lower case and its spaces folded: a
// running head and the page number beside it are the same on each page by it.
std::string key_of(const std::string& text) {
  std::string out;
  bool in_number = false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isdigit(u)) {
      if (!in_number) out += '#';
      in_number = true;
      continue;
    }
    in_number = false;
    if (std::isspace(u)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(u));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The share of the page's height, at its top and at its foot, within which the first and the
// last of its blocks stand at its ends however wide its margins are (a LaTeX page's number stands
// a fifth of the height above its foot).
constexpr double kOuterBand = 0.25;

double top_of(const PageBlock& block) {
  return std::visit([](const auto& b) { return b.box.y0; }, block);
}
double bottom_of(const PageBlock& block) {
  return std::visit([](const auto& b) { return b.box.y1; }, block);
}

// Which end of the page the block stands at: -1 its head, 1 its foot, 0 neither: within the
// page's band there, or the page's first or last block within its outer band. A block of more
// than two lines is never running matter.
int end_of(const TextBlock& block, const PageBlocks& page) {
  const double height = page.height;
  if (block.lines.size() > 2 || height <= 0) return 0;
  if (block.box.y1 <= height * kBand) return -1;
  if (block.box.y0 >= height * (1 - kBand)) return 1;
  const bool first = std::none_of(page.blocks.begin(), page.blocks.end(),
                                  [&](const PageBlock& b) { return bottom_of(b) < block.box.y0; });
  const bool last = std::none_of(page.blocks.begin(), page.blocks.end(),
                                 [&](const PageBlock& b) { return top_of(b) > block.box.y1; });
  if (first && block.box.y1 <= height * kOuterBand) return -1;
  if (last && block.box.y0 >= height * (1 - kOuterBand)) return 1;
  return 0;
}

}  // namespace

bool is_page_number(const std::string& text) {
  static const std::regex kNumber(
      "\\s*(-|\xE2\x80\x93|\xE2\x80\x94)?\\s*((page|p\\.)\\s*)?([0-9]{1,4}|[ivxlcdm]{1,7}|[IVXLCDM]"
      "{1,"
      "7})\\s*((of|/)\\s*[0-9]{1,4})?\\s*(-|\xE2\x80\x93|\xE2\x80\x94)?\\s*",
      std::regex::icase);
  static const std::regex kChinese("\\s*\xE7\xAC\xAC\\s*[0-9]{1,4}\\s*\xE9\xA1\xB5\\s*");
  return std::regex_match(text, kNumber) || std::regex_match(text, kChinese);
}

std::vector<std::vector<bool>> running_matter(const std::vector<PageBlocks>& pages) {
  // On how many pages each end holds a block of each key.
  std::map<std::pair<int, std::string>, std::set<std::size_t>> pages_of;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const PageBlock& block : pages[p].blocks) {
      const auto* text = std::get_if<TextBlock>(&block);
      if (!text) continue;
      if (const int end = end_of(*text, pages[p]); end != 0)
        pages_of[{end, key_of(text_of(*text))}].insert(p);
    }
  }
  std::vector<std::vector<bool>> out(pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    out[p].assign(pages[p].blocks.size(), false);
    for (std::size_t b = 0; b < pages[p].blocks.size(); ++b) {
      const auto* text = std::get_if<TextBlock>(&pages[p].blocks[b]);
      if (!text) continue;
      const int end = end_of(*text, pages[p]);
      if (end == 0) continue;
      const std::string whole = text_of(*text);
      const std::string key = key_of(whole);
      out[p][b] = is_page_number(whole) || (key.size() > 1 && pages_of[{end, key}].size() >= 2);
    }
  }
  return out;
}

}  // namespace wendle::standin
