// An image of the image library as a PDF image XObject: a JPEG file as it is (DCTDecode), a PNG
// file decoded (8-bit grey, grey with alpha, RGB, RGBA or palette, not interlaced) with its alpha
// as a soft mask.
#pragma once

#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace wendle::standin {

// The image XObject of the library image `asset_id` in `pdf`; none when the library has no such
// image or it is not one the engine reads.
std::optional<QPDFObjectHandle> library_image_xobject(QPDF& pdf, const std::string& asset_id);

}  // namespace wendle::standin
