// The families that the font programs of a document's pages name themselves by ("DejaVu Sans
// Mono" for "BAAAAA+DejaVuSansMono"), and whether they set every letter in one width, for the
// words of a Word document: each program read with FreeType once for the whole document, however
// many pages use it.
#pragma once

#include <map>
#include <optional>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <vector>

#include "standin/engine/conversion/page_layout.hpp"
#include "standin/engine/fonts/embedded_program.hpp"

namespace wendle::standin {

class ProgramFamilies {
 public:
  // Gives each of `words` (words of `page`) the family of the program its font embeds, where
  // the page or a form it draws has a font of that base name that embeds one FreeType reads,
  // and marks those whose program or descriptor is fixed-pitch.
  void name(QPDFPageObjectHelper page, std::vector<LayoutWord>& words);

 private:
  struct Program {
    std::optional<ProgramFamily> family;
    bool fixed_pitch = false;
  };
  Program of_font(QPDFObjectHandle font);

  // By the program's stream.
  std::map<QPDFObjGen, Program> read_;
};

}  // namespace wendle::standin
