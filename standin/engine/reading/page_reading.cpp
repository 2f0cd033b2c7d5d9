#include "standin/engine/reading/page_reading.hpp"

#include <glib.h>

#include <algorithm>
#include <string>

#include "base/utf8.hpp"
#include "standin/engine/reading/logical_order.hpp"

namespace wendle::standin {
namespace {

bool is_hyphen(char32_t c) { return c == U'-' || c == 0x00AD || c == 0x2010; }

// One character of a line before it is put in logical order.
struct Drawn {
  char32_t character = 0;
  std::optional<CharacterPlace> place;
};

// Appends `c` read as what it stands for, each of its characters keeping `place`.
void append_read(PageReading& reading, char32_t c, const std::optional<CharacterPlace>& place,
                 std::uint32_t line) {
  const auto add = [&](char32_t read) {
    reading.characters.push_back({read, search_key(read), place, line, false});
  };
  if (c < 0x80) return add(c);
  for (char32_t read : compatibility_read(std::u32string_view(&c, 1))) add(read);
}

void append_space(PageReading& reading, std::uint32_t line) {
  if (reading.characters.empty()) return;
  const ReadCharacter& last = reading.characters.back();
  if (last.character == U' ' && !last.place) return;
  reading.characters.push_back({U' ', U' ', std::nullopt, line, false});
}

}  // namespace

char32_t search_key(char32_t character) {
  if (character < 0x80) {
    return character >= U'A' && character <= U'Z' ? character - U'A' + U'a' : character;
  }
  return g_unichar_tolower(character);
}

std::u32string compatibility_read(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text) {
    // Most characters are their own compatibility reading: only those whose compatibility
    // decomposition differs from the canonical one are normalised.
    gunichar canonical[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
    gunichar compatible[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
    const gsize canonical_length =
        c < 0x80 ? 1 : g_unichar_fully_decompose(c, FALSE, canonical, std::size(canonical));
    const gsize compatible_length =
        c < 0x80 ? 1 : g_unichar_fully_decompose(c, TRUE, compatible, std::size(compatible));
    if (c < 0x80 || (canonical_length == compatible_length &&
                     std::equal(canonical, canonical + canonical_length, compatible))) {
      out.push_back(c);
      continue;
    }
    std::string utf8;
    base::append_utf8(utf8, c);
    gchar* normalised =
        g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFKC);
    if (!normalised) {
      out.push_back(c);
      continue;
    }
    out += base::utf8_code_points(normalised);
    g_free(normalised);
  }
  return out;
}

PageReading page_reading(std::span<const DecodedCharacter> characters,
                         std::span<const std::optional<CharacterPlace>> places) {
  // The page reads the way most of its letters run.
  const bool left_to_right =
      run_balance(characters, [](const DecodedCharacter& drawn) { return drawn.character; }) >= 0;

  PageReading reading;
  // Each character and about a space a word.
  reading.characters.reserve(characters.size() + characters.size() / 4);
  std::vector<Drawn> line;
  std::uint32_t line_number = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const DecodedCharacter& character = characters[i];
    // A character no unit holds cannot be found; it keeps the words on each side apart.
    line.push_back(places[i] ? Drawn{character.character, places[i]} : Drawn{U' ', std::nullopt});
    if (character.last_in_word && character.space_after && !character.line_end) {
      line.push_back({U' ', std::nullopt});
    }
    if (!character.line_end && i + 1 < characters.size()) continue;
    const bool hyphenated =
        i + 1 < characters.size() && places[i] && is_hyphen(character.character);
    in_logical_order(line, left_to_right, [](const Drawn& drawn) { return drawn.character; });
    for (const Drawn& drawn : line) {
      if (drawn.place) {
        append_read(reading, drawn.character, drawn.place, line_number);
      } else {
        append_space(reading, line_number);
      }
    }
    if (hyphenated && !reading.characters.empty() &&
        is_hyphen(reading.characters.back().character)) {
      reading.characters.back().line_end_hyphen = true;
    } else {
      append_space(reading, line_number);
    }
    line.clear();
    ++line_number;
  }
  return reading;
}

}  // namespace wendle::standin
