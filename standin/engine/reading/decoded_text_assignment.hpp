// Gives the placed runs of a page the text poppler decoded for it: each decoded character goes
// to the glyph whose box holds its centre (the nearest such glyph), and a run's text is its
// glyphs' characters in drawing order (a run holding right-to-left script: in the order its
// glyphs stand along the line), with a space where the layout separates two words, or, between
// words the layout keeps without a space, where a glyph starts more than 0.15 em past the
// previous one's end; a unit holding right-to-left script is then put into logical order, the
// order it is read in. A character's box is its glyph's (a glyph of several characters, a
// ligature, shares its box among them), a space's the gap it stands for, so that the geometry is
// the engine's own placing of the glyphs.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "standin/engine/reading/decoded_page_text.hpp"
#include "standin/engine/reading/page_content_walk.hpp"

namespace wendle::standin {

struct AssignedText {
  // The units of the runs that got text, in run order, with their text, character boxes and box.
  std::vector<TextUnit> units;
  // Where each decoded character went, in the order given: none for one no glyph holds.
  std::vector<std::optional<CharacterPlace>> places;
};

AssignedText units_with_text(std::vector<PlacedRun> runs,
                             std::span<const DecodedCharacter> characters);

}  // namespace wendle::standin
