#include "standin/engine/pages/page_thumbnail.hpp"

#include <png.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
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

std::optional<std::string> png_of(const poppler::image& drawn) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(drawn.width());
  image.height = static_cast<png_uint_32>(drawn.height());
  // poppler's 32-bit pixels are B, G, R, A in memory; drawn on opaque white paper, so alpha is
  // the same whether premultiplied or not.
  image.format = PNG_FORMAT_BGRA;
  // Pictures for the screen: written fast rather than small (they never leave the machine).
  image.flags = PNG_IMAGE_FLAG_FAST;
  const png_int_32 stride = drawn.bytes_per_row();
  // Written once into room for the largest PNG these pixels can make: asking for the size first
  // would compress the whole picture twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, drawn.const_data(), stride, nullptr))
    return std::nullopt;
  png.resize(size);
  return png;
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
