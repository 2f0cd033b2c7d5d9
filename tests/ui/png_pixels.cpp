/*
 * Decodes PNG bytes through a GdkPixbufLoader that the result keeps, since its pixel pointer
 * points into the picture the loader holds.
 */
#include "png_pixels.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace wendle::ui::testing {

void PngPixels::Unref::operator()(void* object) const { g_object_unref(object); }

std::optional<PngPixels> PngPixels::decode(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return std::nullopt;
  PngPixels decoded;
  // Owned from here on, so each return below that gives up also releases the loader.
  decoded.loader_.reset(loader);
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                            png.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* picture = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!picture || gdk_pixbuf_get_bits_per_sample(picture) != 8) return std::nullopt;
  decoded.pixels_ = gdk_pixbuf_read_pixels(picture);
  decoded.width_ = gdk_pixbuf_get_width(picture);
  decoded.height_ = gdk_pixbuf_get_height(picture);
  // Rows can be padded, so at() must step by this and not by width times channels.
  decoded.stride_ = gdk_pixbuf_get_rowstride(picture);
  decoded.channels_ = gdk_pixbuf_get_n_channels(picture);
  return decoded;
}

}  // namespace wendle::ui::testing
