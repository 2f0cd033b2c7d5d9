/*
 * Turns a library image into a PDF image XObject, choosing the decoder by the file's first bytes.
 * A JPEG is embedded unchanged and only its header is read, for size and colour space. A PNG is
 * taken apart into chunks, inflated, freed of its row filters and split into colour and alpha,
 * each of which becomes its own stream. Unsupported input gives nullopt, and exceptions from qpdf
 * on the way are turned into the same result.
 */
#include "standin/engine/assets/library_image.hpp"

#include <cstdlib>
#include <exception>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <string_view>
#include <vector>

#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {
namespace {

using Handle = QPDFObjectHandle;

// Reads four bytes, most significant first: 00 00 01 00 gives 256. The unsigned char cast keeps
// bytes from 0x80 up from turning negative. The caller makes sure that at + 3 lies inside the
// text.
std::uint32_t be32(std::string_view b, std::size_t at) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
  };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// Walks the JPEG segments from just after the two-byte start marker. The loop condition keeps at +
// 9, the furthest byte read, inside the file.
std::optional<Handle> jpeg_xobject(QPDF& pdf, const std::string& bytes) {
  // The first frame header gives the size and the components.
  for (std::size_t at = 2; at + 9 < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes[at + 1]);
    const std::size_t length = (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                               static_cast<unsigned char>(bytes[at + 3]);
    // C0 to CF are the frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditions). Byte 4 of the segment is the sample precision, so height starts at 5,
    // width at 7, and the component count is at 9.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      const int height = (static_cast<unsigned char>(bytes[at + 5]) << 8) |
                         static_cast<unsigned char>(bytes[at + 6]);
      const int width = (static_cast<unsigned char>(bytes[at + 7]) << 8) |
                        static_cast<unsigned char>(bytes[at + 8]);
      const int components = static_cast<unsigned char>(bytes[at + 9]);
      const char* space = components == 1   ? "/DeviceGray"
                          : components == 4 ? "/DeviceCMYK"
                                            : "/DeviceRGB";
      auto image = Handle::newStream(&pdf);
      image.replaceStreamData(bytes, Handle::newName("/DCTDecode"), Handle::newNull());
      auto dict = image.getDict();
      dict.replaceKey("/Type", Handle::newName("/XObject"));
      dict.replaceKey("/Subtype", Handle::newName("/Image"));
      dict.replaceKey("/Width", Handle::newInteger(width));
      dict.replaceKey("/Height", Handle::newInteger(height));
      dict.replaceKey("/ColorSpace", Handle::newName(space));
      dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
      return image;
    }
    // A segment's length counts its own two bytes but not the two of the marker: a segment at 2
    // with length 16 is followed by one at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

// Picks whichever of left, above and upper left is nearest to a + b - c. For 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go to a, then b;
// another order would decode differently from what PNG encoders assume.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the PNG row filters of `data` (rows of 1 + `row` bytes, `bpp` bytes a pixel).
std::optional<std::string> unfiltered(const std::string& data, std::size_t row, std::size_t rows,
                                      std::size_t bpp) {
  // Each row carries one filter byte in front, so 2 rows of 9 bytes need 20. Bytes beyond that are
  // ignored.
  if (data.size() < (row + 1) * rows) return std::nullopt;
  std::string out(row * rows, '\0');
  for (std::size_t y = 0; y < rows; ++y) {
    const int filter = static_cast<unsigned char>(data[y * (row + 1)]);
    const auto* in = reinterpret_cast<const unsigned char*>(data.data() + y * (row + 1) + 1);
    auto* cur = reinterpret_cast<unsigned char*>(out.data() + y * row);
    // Filters refer to bytes already restored, so the row above is taken from the output and not
    // from the input. In the first row, and for the first pixel of a row, missing neighbours count
    // as 0.
    const unsigned char* prev = y > 0 ? cur - row : nullptr;
    for (std::size_t x = 0; x < row; ++x) {
      const int a = x >= bpp ? cur[x - bpp] : 0;
      const int b = prev ? prev[x] : 0;
      const int c = prev && x >= bpp ? prev[x - bpp] : 0;
      int value = in[x];
      switch (filter) {
        case 0:
          break;
        case 1:
          value += a;
          break;
        case 2:
          value += b;
          break;
        case 3:
          value += (a + b) / 2;
          break;
        case 4:
          value += paeth(a, b, c);
          break;
        default:
          return std::nullopt;
      }
      // PNG filters add modulo 256: 250 + 10 is stored as 4. The sum is made in int, so the
      // average of 200 and 100 above is a true 150.
      cur[x] = static_cast<unsigned char>(value & 0xFF);
    }
  }
  return out;
}

// Damaged data makes qpdf throw, which library_image_xobject catches. The buffer can be taken only
// after finish, which also flushes the last output into it.
std::optional<std::string> inflated(const std::string& data) {
  Pl_Buffer out("inflated");
  Pl_Flate flate("inflate", &out, Pl_Flate::a_inflate);
  flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  flate.finish();
  auto buffer = out.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

Handle image_stream(QPDF& pdf, std::string pixels, int width, int height, Handle space) {
  auto image = Handle::newStream(&pdf, std::move(pixels));
  auto dict = image.getDict();
  dict.replaceKey("/Type", Handle::newName("/XObject"));
  dict.replaceKey("/Subtype", Handle::newName("/Image"));
  dict.replaceKey("/Width", Handle::newInteger(width));
  dict.replaceKey("/Height", Handle::newInteger(height));
  dict.replaceKey("/ColorSpace", space);
  dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
  return image;
}

std::optional<Handle> png_xobject(QPDF& pdf, const std::string& bytes) {
  int width = 0, height = 0, depth = 0, type = -1, interlace = 0;
  std::string palette, transparency, data;
  // Starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the body and 4 of
  // checksum, hence 12 + length; the checksum is not compared.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = be32(bytes, at);
    const std::string kind = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return std::nullopt;
    const std::string body = bytes.substr(at + 8, length);
    if (kind == "IHDR" && length >= 13) {
      width = static_cast<int>(be32(body, 0));
      height = static_cast<int>(be32(body, 4));
      depth = static_cast<unsigned char>(body[8]);
      type = static_cast<unsigned char>(body[9]);
      interlace = static_cast<unsigned char>(body[12]);
    } else if (kind == "PLTE") {
      palette = body;
    } else if (kind == "tRNS") {
      transparency = body;
    } else if (kind == "IDAT") {
      // The image data may be spread over several chunks that form one compressed stream, so they
      // are joined before inflating.
      data += body;
    } else if (kind == "IEND") {
      break;
    }
    at += 12 + length;
  }
  const int channels = type == 0   ? 1
                       : type == 2 ? 3
                       : type == 3 ? 1
                       : type == 4 ? 2
                       : type == 6 ? 4
                                   : 0;
  // Also catches a file without a header chunk, whose type stays -1 and gives 0 channels, and a
  // size of 2^31 or more, which turns negative as an int.
  if (width <= 0 || height <= 0 || depth != 8 || channels == 0 || interlace != 0)
    return std::nullopt;
  auto raw = inflated(data);
  if (!raw) return std::nullopt;
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // At a depth of 8 each channel is one byte, so channels is also the bytes per pixel: an RGBA row
  // of 10 pixels has 40 bytes.
  auto pixels = unfiltered(*raw, w * static_cast<std::size_t>(channels), h,
                           static_cast<std::size_t>(channels));
  if (!pixels) return std::nullopt;
  std::string colour, alpha;
  const bool has_alpha = type == 4 || type == 6 || (type == 3 && !transparency.empty());
  const int colours = type == 3 ? 3 : (type == 0 || type == 4) ? 1 : 3;
  // Separates colour from alpha, since PDF keeps alpha in an image of its own. In RGBA, pixel 2
  // starts at byte 8: bytes 8 to 10 are colour and byte 11 is alpha.
  for (std::size_t i = 0; i < w * h; ++i) {
    const std::size_t at = i * static_cast<std::size_t>(channels);
    if (type == 3) {
      const std::size_t entry = static_cast<unsigned char>((*pixels)[at]);
      // Palette entry 5 is bytes 15 to 17. An index past the palette becomes black, and one past
      // the transparency list is fully opaque, as that list may be shorter than the palette.
      colour +=
          entry * 3 + 2 < palette.size() ? palette.substr(entry * 3, 3) : std::string(3, '\0');
      alpha.push_back(entry < transparency.size() ? transparency[entry] : '\xFF');
    } else {
      colour += pixels->substr(at, static_cast<std::size_t>(colours));
      if (type == 4 || type == 6)
        alpha.push_back((*pixels)[at + static_cast<std::size_t>(colours)]);
    }
  }
  auto image = image_stream(pdf, std::move(colour), width, height,
                            Handle::newName(colours == 1 ? "/DeviceGray" : "/DeviceRGB"));
  if (has_alpha) {
    image.getDict().replaceKey("/SMask", image_stream(pdf, std::move(alpha), width, height,
                                                      Handle::newName("/DeviceGray")));
  }
  return image;
}

}  // namespace

std::optional<QPDFObjectHandle> library_image_xobject(QPDF& pdf, const std::string& asset_id) {
  auto content = library_asset(AssetFolder::images, asset_id);
  if (!content) return std::nullopt;
  const std::string bytes = all_bytes(**content);
  try {
    // The content decides, not the extension, so a PNG stored with a .jpg name is still decoded as
    // PNG.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return png_xobject(pdf, bytes);
    if (bytes.starts_with("\xFF\xD8\xFF")) return jpeg_xobject(pdf, bytes);
  } catch (const std::exception&) {
    // A stream qpdf cannot inflate is no image of ours.
  }
  return std::nullopt;
}

}  // namespace wendle::standin
