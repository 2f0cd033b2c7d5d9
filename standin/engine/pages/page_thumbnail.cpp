#include "standin/engine/pages/page_thumbnail.hpp"

#include <png.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "standin/engine/reading/decoded_page_text.hpp"

namespace wendle::standin {
namespace {

constexpr double kPointsPerInch = 72.0;

// The resolution at which the page's longer side, as shown (its /Rotate applied), is
// `longer_side` pixels.
double picture_resolution(const poppler::page& page, int longer_side) {
  const poppler::rectf box = page.page_rect(poppler::crop_box);
  const double longer = std::max(box.width(), box.height());
  if (longer <= 0) return kPointsPerInch;
  return kPointsPerInch * longer_side / longer;
}

// Appends what libpng writes to the string its writer was given; no exception crosses libpng.
void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  try {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::exception&) {
    png_error(png, "no memory for the picture");
  }
}

// The PNG of one row after another of `drawn`. libpng reports a failure by jumping back to its
// setjmp, here, with nothing on the way that needs destroying.
bool write_png(png_structp png, png_infop info, const poppler::image& drawn) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(drawn.width()),
               static_cast<png_uint_32>(drawn.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Pictures for the screen: written fast rather than small (they never leave the machine).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  // poppler's 32-bit pixels are B, G, R, A in memory, drawn on opaque white paper: the alpha
  // byte says nothing and is left out, which saves a quarter of what is compressed.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  const char* row = drawn.const_data();
  for (int y = 0; y < drawn.height(); ++y, row += drawn.bytes_per_row())
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  png_write_end(png, nullptr);
  return true;
}

std::optional<std::string> png_of(const poppler::image& drawn) {
  // Failures end the picture without a word on standard error (the engine's output is its own).
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr,
      [](png_structp failed, png_const_charp) { png_longjmp(failed, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(png, &out, append_png_bytes, nullptr);
  const bool written = info && write_png(png, info, drawn);
  png_destroy_write_struct(&png, &info);
  if (!written) return std::nullopt;
  return out;
}

// The page drawn at the resolution `resolution_of` gives for it, on white.
template <class Resolution>
std::optional<std::string> drawn_page_png(std::string_view pdf, std::uint32_t index,
                                          Resolution resolution_of) {
  silence_poppler();
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!document || document->is_locked() || index >= static_cast<std::uint32_t>(document->pages()))
    return std::nullopt;
  std::unique_ptr<poppler::page> page(document->create_page(static_cast<int>(index)));
  if (!page) return std::nullopt;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  const double resolution = resolution_of(*page);
  const poppler::image drawn = renderer.render_page(page.get(), resolution, resolution);
  if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32) return std::nullopt;
  return png_of(drawn);
}

}  // namespace

std::optional<std::string> page_thumbnail_png(std::string_view pdf, std::uint32_t index) {
  return page_picture_png(pdf, index, kThumbnailSide);
}

std::optional<std::string> page_picture_png(std::string_view pdf, std::uint32_t index,
                                            int longer_side) {
  return drawn_page_png(pdf, index, [longer_side](const poppler::page& page) {
    return picture_resolution(page, longer_side);
  });
}

std::optional<std::string> page_picture_png_at(std::string_view pdf, std::uint32_t index,
                                               double pixels_per_point) {
  return drawn_page_png(pdf, index, [pixels_per_point](const poppler::page&) {
    return kPointsPerInch * pixels_per_point;
  });
}

}  // namespace wendle::standin
