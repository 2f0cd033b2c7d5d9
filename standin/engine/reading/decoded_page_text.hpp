// A page's text as poppler decodes it: every character its text layout finds, with its box, the
// word it belongs to and whether the layout leaves a space after that word. Poppler reads every
// common font kind (simple fonts by their encodings or their programs' own, TrueType, composite
// CID fonts through their ToUnicode maps) and separates words where the layout does, so the
// engine's text units read as a reader shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine/reading/page_box.hpp"

namespace wendle::standin {

struct DecodedCharacter {
  char32_t character = 0;
  PageBox box;
  // The word among the page's words, counted from 0 in the layout's reading order.
  std::uint32_t word = 0;
  bool last_in_word = false;
  // The layout leaves a space after this character's word.
  bool space_after = false;
  // The last character of a line as the layout reads it: the next word starts on another line
  // (or in another column), or there is none.
  bool line_end = false;
};

// The page's geometry as the engine's own page model has it.
struct PageFrame {
  double width = 0;
  double height = 0;
  int rotation = 0;
};

// Poppler reports what it repairs on standard error; the engine's output is its own. Called
// before poppler first reads a document.
void silence_poppler();

class DecodedDocument {
 public:
  // The document of `bytes`, which must outlive it; none when poppler cannot read them or they
  // need a password.
  static std::unique_ptr<DecodedDocument> load(std::string_view bytes);
  ~DecodedDocument();

  // The characters of page `page` (0-based), their boxes in the engine's page space (unrotated,
  // from the crop box's top-left corner). Not safe to call from two threads at once.
  std::vector<DecodedCharacter> page_characters(std::uint32_t page, const PageFrame& frame) const;

 private:
  struct Held;
  explicit DecodedDocument(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

}  // namespace wendle::standin
