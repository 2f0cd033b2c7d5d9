// The families that the font programs of a document's pages name themselves by ("DejaVu Sans
// Mono" for "BAAAAA+DejaVuSansMono"), for the words of a Word document: each program read with
// FreeType once for the whole document, however many pages use it.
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
  // the page or a form it draws has a font of that base name that embeds one FreeType reads.
  void name(QPDFPageObjectHelper page, std::vector<LayoutWord>& words);

 private:
  std::optional<ProgramFamily> of_font(QPDFObjectHandle font);

  // By the program's stream.
  std::map<QPDFObjGen, std::optional<ProgramFamily>> read_;
};

}  // namespace wendle::standin
