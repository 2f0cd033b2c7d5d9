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

}  // namespace

std::optional<std::string> qr_code_data_url(std::string_view text) {
  const std::string input(text);
  std::unique_ptr<QRcode, QrCodeFree> code(QRcode_encodeString8bit(input.c_str(), 0, QR_ECLEVEL_M));
  if (!code) return std::nullopt;

  // One grey byte per pixel: black modules on white paper. The lowest bit of each module byte
  // that qrencode gives says whether the module is dark.
  const int modules = code->width + 2 * kQuietModules;
  const int side = modules * kPixelsPerModule;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0xff);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      if ((code->data[y * code->width + x] & 1) == 0) continue;
      for (int dy = 0; dy < kPixelsPerModule; ++dy) {
        const int row = (y + kQuietModules) * kPixelsPerModule + dy;
        const int column = (x + kQuietModules) * kPixelsPerModule;
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * side + column,
                    kPixelsPerModule, 0);
      }
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), side, nullptr))
    return std::nullopt;
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), side, nullptr))
    return std::nullopt;
  png.resize(size);
  return "data:image/png;base64," + base::base64_encode(png);
}

}  // namespace wendle::standin::maker
