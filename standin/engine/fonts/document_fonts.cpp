/*
 * Indirect fonts are cached by object number and generation; a null result is kept too, so that
 * font is not read again.
 */
#include "standin/engine/fonts/document_fonts.hpp"

namespace wendle::standin {

std::shared_ptr<const PageFont> DocumentFonts::font(QPDFObjectHandle font) {
  if (!font.isIndirect()) return PageFont::read(font, data_);
  const QPDFObjGen id = font.getObjGen();
  if (auto known = fonts_.find(id); known != fonts_.end()) return known->second;
  auto read = PageFont::read(font, data_);
  fonts_.emplace(id, read);
  return read;
}

}  // namespace wendle::standin
