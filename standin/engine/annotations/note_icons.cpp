/*
 * Builds the PDF operators for a note's picture: a filled, outlined sheet, then the icon's mark
 * scaled from a unit box to the note's box. The same table of marks decides which names count as
 * icons.
 */
#include "standin/engine/annotations/note_icons.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace wendle::standin {
namespace {

// Each icon's mark as stroked path operators in a box of 1 x 1, y upward.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kMarks = {{
    {"Note", "0.2 0.7 m 0.8 0.7 l 0.2 0.5 m 0.8 0.5 l 0.2 0.3 m 0.6 0.3 l"},
    {"Comment", "0.15 0.4 0.7 0.42 re 0.3 0.4 m 0.24 0.18 l 0.46 0.4 l"},
    {"Help",
     "0.34 0.66 m 0.34 0.88 0.66 0.88 0.66 0.66 c 0.66 0.52 0.5 0.52 0.5 0.38 c "
     "0.5 0.2 m 0.5 0.26 l"},
    {"Key",
     "0.2 0.6 m 0.2 0.8 0.5 0.8 0.5 0.6 c 0.5 0.4 0.2 0.4 0.2 0.6 c "
     "0.45 0.48 m 0.8 0.18 l 0.68 0.28 m 0.78 0.38 l"},
    {"Paragraph",
     "0.55 0.82 m 0.55 0.18 l 0.7 0.82 m 0.7 0.18 l 0.78 0.82 m 0.42 0.82 l "
     "0.24 0.82 0.24 0.52 0.42 0.52 c 0.55 0.52 l"},
    {"NewParagraph",
     "0.5 0.85 m 0.22 0.5 l 0.78 0.5 l h 0.2 0.32 m 0.8 0.32 l 0.2 0.16 m "
     "0.8 0.16 l"},
    {"Insert", "0.2 0.25 m 0.5 0.75 l 0.8 0.25 l"},
}};

// An unknown name is looked up again as the default; this ends only because the default name has
// its own row in the table.
std::string_view mark_of(std::string_view icon) {
  for (const auto& [name, mark] : kMarks)
    if (name == icon) return mark;
  return mark_of(kDefaultNoteIcon);
}

}  // namespace

bool is_note_icon(std::string_view icon) {
  for (const auto& [name, mark] : kMarks)
    if (name == icon) return true;
  return false;
}

std::string note_icon_content(std::string_view icon, double w, double h) {
  char sheet[160];
  // The sheet is inset by half its line width of 1, so for w = 20 it runs from 0.5 to 19.5 and the
  // stroke stays in the box. The mark's width of 0.06 is set after the scaling and grows with it,
  // to 1.2 in a box of 20 by 20.
  std::snprintf(sheet, sizeof sheet,
                "1 0.82 0.2 rg 0.55 0.4 0 RG 1 w 0.5 0.5 %.3f %.3f re B q %.3f 0 0 %.3f 0 0 cm "
                "0.06 w 1 J 1 j ",
                w - 1, h - 1, w, h);
  return std::string(sheet) + std::string(mark_of(icon)) + " S Q\n";
}

}  // namespace wendle::standin
