// Putting a line that a layout holds as drawn, left to right, into logical order, the order its
// characters are read and typed in: on a line that reads left to right, its right-to-left
// stretches (Hebrew, Arabic, ...) turned round; on one that reads right to left, the whole line
// turned round but its left-to-right stretches and numbers. Search reads pages in this order, and
// a Word document must hold its text in it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace wendle::standin {

// How a character runs, as far as putting a line into logical order needs it.
enum class CharacterRun { left_to_right, right_to_left, number, neutral };

CharacterRun character_run(char32_t c);

namespace logical_order_detail {

inline bool is_right_to_left(CharacterRun run) { return run == CharacterRun::right_to_left; }
inline bool is_left_to_right(CharacterRun run) {
  return run == CharacterRun::left_to_right || run == CharacterRun::number;
}

// Reverses in `line` every stretch that begins and ends with a character running `against` the
// line, holding none running with it (characters of neither kind go along within a stretch).
template <class Item, class CharacterOf>
void reverse_stretches(std::vector<Item>& line, bool (*against)(CharacterRun),
                       bool (*with)(CharacterRun), const CharacterOf& character_of) {
  const auto run_at = [&](std::size_t at) { return character_run(character_of(line[at])); };
  for (std::size_t at = 0; at < line.size();) {
    if (!against(run_at(at))) {
      ++at;
      continue;
    }
    std::size_t last = at;
    std::size_t next = at + 1;
    for (; next < line.size() && !with(run_at(next)); ++next) {
      if (against(run_at(next))) last = next;
    }
    std::reverse(line.begin() + static_cast<std::ptrdiff_t>(at),
                 line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    at = last + 1;
  }
}

}  // namespace logical_order_detail

// `line` (each item's character given by `character_of`) in logical order, for a line that reads
// left to right or right to left as `left_to_right` says.
template <class Item, class CharacterOf>
void in_logical_order(std::vector<Item>& line, bool left_to_right,
                      const CharacterOf& character_of) {
  using namespace logical_order_detail;
  if (left_to_right) {
    reverse_stretches(line, is_right_to_left, is_left_to_right, character_of);
  } else {
    std::reverse(line.begin(), line.end());
    reverse_stretches(line, is_left_to_right, is_right_to_left, character_of);
  }
}

// How far the items' characters lean: +1 for each that runs left to right, -1 for each that runs
// right to left. Text reads the way most of its letters run: left to right unless this is below 0.
template <class Items, class CharacterOf>
long run_balance(const Items& items, const CharacterOf& character_of) {
  long balance = 0;
  for (const auto& item : items) {
    const CharacterRun run = character_run(character_of(item));
    if (run == CharacterRun::left_to_right) ++balance;
    if (run == CharacterRun::right_to_left) --balance;
  }
  return balance;
}

// `text`, read in logical order, in the order a layout draws it from the line's start, for text
// that reads the way most of its letters run. Putting a line into logical order and back is the
// same turn, so this also reads drawn text.
std::u32string in_drawn_order(std::u32string text);

}  // namespace wendle::standin
