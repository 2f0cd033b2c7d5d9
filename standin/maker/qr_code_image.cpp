/*
 * Turns text into a QR code picture and returns it as a PNG data URL. The text is encoded into
 * modules, drawn as grey pixels, compressed in memory and written as base64. The two public
 * functions differ in what they fix: one the module size, the other the side of the picture.
 */
#include "qr_code_image.hpp"

#include <png.h>
#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/base64.hpp"

namespace wendle::standin::maker {
namespace {

constexpr int kPixelsPerModule = 6;
constexpr int kQuietModules = 4;

struct QrCodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

using QrCode = std::unique_ptr<QRcode, QrCodeFree>;

QrCode encode(std::string_view text) {
  // The copy supplies the terminating null that a string_view may lack. Version 0 lets qrencode
  // pick the smallest symbol that fits.
  const std::string input(text);
  return QrCode(QRcode_encodeString8bit(input.c_str(), 0, QR_ECLEVEL_M));
}

// One grey byte per pixel of a `side` x `side` picture: black modules of `module` pixels each on
// white paper, the symbol's first module at (`offset`, `offset`). The lowest bit of each module
// byte that qrencode gives says whether the module is dark.
std::vector<std::uint8_t> draw(const QRcode& code, int side, int module, int offset) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0xff);
  for (int y = 0; y < code.width; ++y) {
    for (int x = 0; x < code.width; ++x) {
      if ((code.data[y * code.width + x] & 1) == 0) continue;
      for (int dy = 0; dy < module; ++dy) {
        const int row = offset + y * module + dy;
        const int column = offset + x * module;
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * side + column, module, 0);
      }
    }
  }
  return pixels;
}

std::optional<std::string> png_data_url(const std::vector<std::uint8_t>& pixels, int side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // Without a buffer this call only reports the size needed. The row stride equals the side
  // because a pixel is one byte.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), side, nullptr))
    return std::nullopt;
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), side, nullptr))
    return std::nullopt;
  // The second call sets size to the bytes really written.
  png.resize(size);
  return "data:image/png;base64," + base::base64_encode(png);
}

}  // namespace

std::optional<std::string> qr_code_data_url(std::string_view text) {
  QrCode code = encode(text);
  if (!code) return std::nullopt;
  // A symbol 21 modules wide gives (21 + 2 * 4) * 6 = 174 pixels.
  const int side = (code->width + 2 * kQuietModules) * kPixelsPerModule;
  return png_data_url(draw(*code, side, kPixelsPerModule, kQuietModules * kPixelsPerModule), side);
}

std::optional<std::string> qr_code_data_url_of_side(std::string_view text, int side) {
  QrCode code = encode(text);
  if (!code) return std::nullopt;
  // Rounds down to whole pixels: for side 256 and 29 modules, 256 / 37 = 6. The symbol takes 174
  // pixels and starts at (256 - 174) / 2 = 41, so the leftover widens the quiet border.
  const int module = side / (code->width + 2 * kQuietModules);
  // The side is too small for one pixel per module, as with 28 pixels for 21 + 8 modules.
  if (module < 1) return std::nullopt;
  return png_data_url(draw(*code, side, module, (side - code->width * module) / 2), side);
}

}  // namespace wendle::standin::maker
