// The fonts of one document as the engine reads them: each font dictionary read once (by its
// object; a direct dictionary every time it is met) and kept, with the predefined data its
// composite fonts name. Serves one thread at a time, as the reader that holds it does.
#pragma once

#include <map>
#include <memory>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "standin/engine/fonts/page_font.hpp"
#include "standin/engine/fonts/poppler_data.hpp"

namespace wendle::standin {

class DocumentFonts {
 public:
  // The font of the resource dictionary `font`; none when the engine does not place it.
  std::shared_ptr<const PageFont> font(QPDFObjectHandle font);

 private:
  PopplerData data_;
  std::map<QPDFObjGen, std::shared_ptr<const PageFont>> fonts_;
};

}  // namespace wendle::standin
