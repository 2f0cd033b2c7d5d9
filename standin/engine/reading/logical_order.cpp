/*
 * Sorts characters into the kinds that reordering needs, ASCII by range and the rest by GLib's
 * Unicode tables, and turns a whole text round with the header's templates.
 */
#include "standin/engine/reading/logical_order.hpp"

#include <glib.h>

namespace wendle::standin {

CharacterRun character_run(char32_t c) {
  if (c < 0x80) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharacterRun::left_to_right;
    return c >= '0' && c <= '9' ? CharacterRun::number : CharacterRun::neutral;
  }
  // Digits are tested before the script, so that Arabic-Indic digits count as numbers and keep
  // their order within a right-to-left line.
  if (g_unichar_isdigit(c)) return CharacterRun::number;
  if (c >= 0x0590) {
    switch (g_unichar_get_script(c)) {
      case G_UNICODE_SCRIPT_HEBREW:
      case G_UNICODE_SCRIPT_ARABIC:
      case G_UNICODE_SCRIPT_SYRIAC:
      case G_UNICODE_SCRIPT_THAANA:
      case G_UNICODE_SCRIPT_NKO:
      case G_UNICODE_SCRIPT_SAMARITAN:
      case G_UNICODE_SCRIPT_MANDAIC:
      case G_UNICODE_SCRIPT_ADLAM:
        return g_unichar_isalpha(c) ? CharacterRun::right_to_left : CharacterRun::neutral;
      default:
        break;
    }
  }
  return g_unichar_isalpha(c) ? CharacterRun::left_to_right : CharacterRun::neutral;
}

std::u32string in_drawn_order(std::u32string text) {
  std::vector<char32_t> characters(text.begin(), text.end());
  const auto character_of = [](char32_t c) { return c; };
  // A balance of 0, as in a text of digits alone, counts as left to right.
  in_logical_order(characters, run_balance(characters, character_of) >= 0, character_of);
  return {characters.begin(), characters.end()};
}

}  // namespace wendle::standin
