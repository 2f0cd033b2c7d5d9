// An image XObject of a PDF as a picture file a Word document can hold: a JPEG stream as it is
// stored, any other image decoded by libqpdf and written as a PNG with libpng (grey, RGB, CMYK
// and indexed colour; 1 to 16 bits a sample; its soft mask or stencil as the PNG's alpha).
#pragma once

#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace wendle::standin {

struct PictureFile {
  std::string bytes;
  // "png" or "jpeg".
  std::string extension;
  int width = 0;
  int height = 0;
};

// None for an image the engine cannot decode (JPEG 2000, JBIG2, CCITT fax, an unusual colour
// space) or that is too large to decode.
std::optional<PictureFile> picture_of_image(QPDFObjectHandle image);

}  // namespace wendle::standin
