// A page's text as a reader reads it, which search looks through: poppler's layout order of
// lines, each line's words joined with the spaces the layout leaves (so letters that separate
// show operators draw, such as TeX's raised and lowered logo letters, read as one word), lines
// apart by a space except after a hyphen at a line's end, which a reader reads the word across,
// right-to-left script in logical order (the layout has it as drawn, left to right), and
// compatibility forms read as the characters they stand for (Arabic presentation forms,
// ligatures, full-width letters), as typed words are. Every character keeps its place in the
// engine's units.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "standin/engine/reading/decoded_page_text.hpp"

namespace wendle::standin {

// A character of a unit: the unit among the page's units, and the character's place (a code
// point) in the unit's text.
struct CharacterPlace {
  std::uint32_t unit = 0;
  std::uint32_t index = 0;
};

struct ReadCharacter {
  char32_t character = 0;
  // `character` as search compares it: in lower case.
  char32_t key = 0;
  // None for a space between words or lines.
  std::optional<CharacterPlace> place;
  // The line among the page's lines, from 0.
  std::uint32_t line = 0;
  // A hyphen that ends a line, before the word goes on on the next one.
  bool line_end_hyphen = false;
};

struct PageReading {
  std::vector<ReadCharacter> characters;
};

// The reading of the decoded `characters` (in the layout's order), `places` telling for each
// where it went (none: no unit holds it, which then reads as a space).
PageReading page_reading(std::span<const DecodedCharacter> characters,
                         std::span<const std::optional<CharacterPlace>> places);

// `character` as search compares it (see `ReadCharacter::key`).
char32_t search_key(char32_t character);

// `text` with its compatibility forms read as the characters they stand for.
std::u32string compatibility_read(std::u32string_view text);

}  // namespace wendle::standin
