/*
 * Takes a PNG picture of the driven program straight from the X server. Window ids come from
 * visible_windows, the largest window is read as an XImage, its pixels are repacked as RGB bytes,
 * and gdk-pixbuf encodes them in memory. A step that fails gives no picture rather than an error.
 */
#include "display_picture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop_player.hpp"
#include "driven_program.hpp"

namespace wendle::ui::testing {

std::optional<std::string> display_picture_of_program() {
  auto program = driven_program_pid();
  if (!program) return std::nullopt;
  auto windows = visible_windows(*program);
  if (!windows || windows->empty()) return std::nullopt;
  // The deleter closes the connection on each return below.
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return std::nullopt;
  // The main window is the largest of the program's windows.
  Window chosen = 0;
  XWindowAttributes chosen_attributes{};
  for (const auto& id : *windows) {
    const Window window = std::stoul(id);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), window, &attributes)) continue;
    // The first window whose attributes can be read is taken whatever its size; a later one must
    // be strictly larger, so a tie keeps the earlier.
    if (!chosen ||
        attributes.width * attributes.height > chosen_attributes.width * chosen_attributes.height) {
      chosen = window;
      chosen_attributes = attributes;
    }
  }
  if (!chosen) return std::nullopt;
  XImage* image =
      XGetImage(display.get(), chosen, 0, 0, static_cast<unsigned>(chosen_attributes.width),
                static_cast<unsigned>(chosen_attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const int width = image->width;
  const int height = image->height;
  std::vector<guchar> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Rows are packed without padding: at width 100, the pixel x=2, y=1 starts at byte (100 + 2)
      // * 3 = 306.
      guchar* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // The shifts fit masks of 0xff0000, 0xff00 and 0xff, where the pixel 0x2f6fed gives 0x2f,
      // 0x6f and 0xed.
      out[0] = static_cast<guchar>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<guchar>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<guchar>(pixel & image->blue_mask);
    }
  }
  XDestroyImage(image);
  // The pixbuf borrows the bytes of rgb and has no destroy function, so rgb must outlive it.
  GdkPixbuf* picture = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width,
                                                height, width * 3, nullptr, nullptr);
  if (!picture) return std::nullopt;
  gchar* buffer = nullptr;
  gsize size = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(picture, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(picture);
  if (!saved) return std::nullopt;
  // The size is passed because PNG data holds zero bytes, at which a plain C string would end.
  std::string png(buffer, size);
  g_free(buffer);
  return png;
}

}  // namespace wendle::ui::testing
