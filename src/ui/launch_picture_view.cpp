#include "ui/launch_picture_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/gobject_ptr.hpp"

namespace wendle::ui {
namespace {

GObjectPtr<GdkPixbuf> decoded_png(std::string_view png) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return {};
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(),
                              nullptr) == TRUE;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) == TRUE;
  if (!written || !closed) return {};
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return pixbuf ? GObjectPtr<GdkPixbuf>::hold(pixbuf) : GObjectPtr<GdkPixbuf>{};
}

// The layers stacked on white, each scaled to the size of the largest (an engine may answer a
// layer with nothing on it as a single transparent pixel); none when one is no picture.
GObjectPtr<GdkPixbuf> stacked_on_paper(const std::vector<std::string>& layers) {
  std::vector<GObjectPtr<GdkPixbuf>> decoded;
  int wide = 0;
  int high = 0;
  for (const auto& png : layers) {
    auto layer = decoded_png(png);
    if (!layer) return {};
    wide = std::max(wide, gdk_pixbuf_get_width(layer.get()));
    high = std::max(high, gdk_pixbuf_get_height(layer.get()));
    decoded.push_back(std::move(layer));
  }
  if (decoded.empty()) return {};
  auto paper =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, wide, high));
  if (!paper) return {};
  gdk_pixbuf_fill(paper.get(), 0xffffffff);
  for (const auto& layer : decoded) {
    const int layer_wide = gdk_pixbuf_get_width(layer.get());
    const int layer_high = gdk_pixbuf_get_height(layer.get());
    gdk_pixbuf_composite(layer.get(), paper.get(), 0, 0, wide, high, 0, 0,
                         static_cast<double>(wide) / layer_wide,
                         static_cast<double>(high) / layer_high, GDK_INTERP_BILINEAR, 255);
  }
  return paper;
}

}  // namespace

struct LaunchPictureView::Drawing {
  GObjectPtr<GtkWidget> image;  // also the overlay's child while shown
  // The view stood in for in the picture's first frame, until that frame.
  GObjectPtr<GtkWidget> blank_view;
  GdkRGBA blank{};
  gulong stand_in = 0;

  void stop_standing_in() {
    if (stand_in != 0) g_signal_handler_disconnect(blank_view.get(), std::exchange(stand_in, 0));
    blank_view = {};
  }

  ~Drawing() {
    stop_standing_in();
    if (image) gtk_widget_destroy(image.get());
  }
};

bool picture_fits_place(int pixels_wide, double place_width, int device_scale) {
  const double wanted = place_width * device_scale;
  return wanted > 0 && pixels_wide >= wanted / 2 && pixels_wide <= wanted * 2;
}

std::unique_ptr<LaunchPictureView> LaunchPictureView::show(GtkOverlay* overlay,
                                                           const std::vector<std::string>& layers,
                                                           double pixels_per_point, WindowSize view,
                                                           int device_scale) {
  if (pixels_per_point <= 0 || device_scale < 1) return nullptr;
  auto pixbuf = stacked_on_paper(layers);
  if (!pixbuf) return nullptr;
  const int wide = gdk_pixbuf_get_width(pixbuf.get());
  const int high = gdk_pixbuf_get_height(pixbuf.get());
  const auto place = first_page_place(
      view, PagePoints{.width = wide / pixels_per_point, .height = high / pixels_per_point});
  if (!place || !picture_fits_place(wide, place->width, device_scale)) return nullptr;
  const auto shown = shown_in_page_view(view, *place);
  if (!shown) return nullptr;

  // Scaled once to the device pixels of its place (a page of another width than the one it was
  // asked for); the image is a widget without a window of its own, so that the overlay lets the
  // pointer through to the view.
  const int pixels_wide = static_cast<int>(std::lround(place->width * device_scale));
  const int pixels_high = static_cast<int>(std::lround(place->height * device_scale));
  if (pixels_wide != wide || pixels_high != high) {
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(pixbuf.get(), pixels_wide, pixels_high, GDK_INTERP_BILINEAR));
    if (!pixbuf) return nullptr;
  }
  // Only what the page view shows of it: the rest of a tall page lies under the status line.
  const auto shown_pixels = [&](double from, double length, int whole) {
    const int start = std::clamp(static_cast<int>(std::lround(from * device_scale)), 0, whole - 1);
    return std::pair{
        start, std::clamp(static_cast<int>(std::lround(length * device_scale)), 1, whole - start)};
  };
  const auto [left, shown_wide] = shown_pixels(shown->x - place->x, shown->width, pixels_wide);
  const auto [top, shown_high] = shown_pixels(shown->y - place->y, shown->height, pixels_high);
  if (shown_wide != pixels_wide || shown_high != pixels_high) {
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_subpixbuf(pixbuf.get(), left, top, shown_wide, shown_high));
    if (!pixbuf) return nullptr;
  }
  cairo_surface_t* surface =
      gdk_cairo_surface_create_from_pixbuf(pixbuf.get(), device_scale, nullptr);
  auto drawing = std::make_unique<Drawing>();
  drawing->image = GObjectPtr<GtkWidget>::hold(gtk_image_new_from_surface(surface));
  cairo_surface_destroy(surface);  // the image holds its own reference
  GtkWidget* image = drawing->image.get();
  gtk_widget_set_name(image, "launch-picture");
  gtk_widget_set_halign(image, GTK_ALIGN_START);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_widget_set_margin_start(image, static_cast<int>(std::lround(shown->x)));
  gtk_widget_set_margin_top(image, static_cast<int>(std::lround(shown->y)));
  gtk_overlay_add_overlay(overlay, image);
  gtk_overlay_set_overlay_pass_through(overlay, image, TRUE);
  gtk_widget_show(image);
  return std::unique_ptr<LaunchPictureView>(
      new LaunchPictureView(std::move(drawing), view, *place));
}

void LaunchPictureView::stand_in_for_blank_view(GtkWidget* view, const GdkRGBA& blank) {
  drawing_->stop_standing_in();
  drawing_->blank_view = GObjectPtr<GtkWidget>::hold(view);
  drawing_->blank = blank;
  // Ahead of the view's own drawing, which it then skips.
  auto on_draw = +[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
    auto* drawing = static_cast<Drawing*>(data);
    gdk_cairo_set_source_rgba(cr, &drawing->blank);
    cairo_paint(cr);
    drawing->stop_standing_in();
    return TRUE;
  };
  drawing_->stand_in = g_signal_connect(view, "draw", G_CALLBACK(on_draw), drawing_.get());
}

LaunchPictureView::LaunchPictureView(std::unique_ptr<Drawing> drawing, WindowSize view,
                                     PlaceRect place)
    : drawing_(std::move(drawing)), view_(view), place_(place) {}

LaunchPictureView::~LaunchPictureView() = default;

}  // namespace wendle::ui
