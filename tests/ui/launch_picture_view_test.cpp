// The launch picture in a real GTK window over a stand-in for the web view, a widget that counts
// its own drawings: the picture's first frame does not draw a view that has shown nothing yet
// (a web view there waits for its page's process), and every later frame draws it as ever.
#include "ui/launch_picture_view.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ui/first_page_place.hpp"

namespace wendle::ui::launch_picture_view_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr WindowSize kView{1360, 860};

// A white page `wide` x `high` pixels as PNG bytes.
std::string page_png(int wide, int high) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wide, high);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      +[](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// A transparent layer `wide` x `high` pixels with one 40 x 40 square of `rgb` at `x`, `y`, as PNG
// bytes.
std::string layer_png(int wide, int high, int x, int y, const double (&rgb)[3]) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wide, high);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
  cairo_rectangle(cr, x, y, 40, 40);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      +[](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// Runs the loop until `done` holds, at most five seconds; whether it held.
bool iterate_until(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

struct Window {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* view = nullptr;
  int view_drawn = 0;    // the view's own drawings (its default handler's turn)
  int frames_drawn = 0;  // the window's, children included

  Window() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kView.width, kView.height);
    overlay = gtk_overlay_new();
    view = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    gtk_container_add(GTK_CONTAINER(window), overlay);
    // After the default handler, as a view's own drawing is: a handler ahead of it that stops
    // the emission stops this one too.
    g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) {
                             ++static_cast<Window*>(self)->view_drawn;
                             return FALSE;
                           }),
                           this);
    g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) {
                             ++static_cast<Window*>(self)->frames_drawn;
                             return FALSE;
                           }),
                           this);
    gtk_widget_show_all(window);
  }
  ~Window() { gtk_widget_destroy(window); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowSize view_size() const {
    return {gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view)};
  }

  // Runs the loop until one more frame has been drawn.
  bool next_frame() {
    const int before = frames_drawn;
    return iterate_until([&] { return frames_drawn > before; });
  }
};

std::unique_ptr<LaunchPictureView> show_picture(Window& window) {
  const WindowSize size = window.view_size();
  const auto scale = first_page_scale(size, kCommonPageWidthPoints);
  if (!scale) return nullptr;
  const std::string png =
      page_png(static_cast<int>(kCommonPageWidthPoints * *scale), static_cast<int>(792 * *scale));
  return LaunchPictureView::show(GTK_OVERLAY(window.overlay), {png}, *scale, size, 1);
}

class LaunchPictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

TEST_F(LaunchPictureViewTest, ItsFirstFrameStandsInForTheBlankViewAndLaterFramesDrawTheView) {
  Window window;
  ASSERT_TRUE(iterate_until([&] { return window.view_drawn > 0; })) << "the window never drew";
  auto picture = show_picture(window);
  ASSERT_TRUE(picture) << "no picture for a view of " << window.view_size().width;
  const GdkRGBA white{1, 1, 1, 1};
  picture->stand_in_for_blank_view(window.view, white);
  const int view_drawn = window.view_drawn;

  ASSERT_TRUE(window.next_frame());
  EXPECT_EQ(window.view_drawn, view_drawn) << "the picture's first frame drew the view";

  gtk_widget_queue_draw(window.view);
  ASSERT_TRUE(window.next_frame());
  EXPECT_EQ(window.view_drawn, view_drawn + 1) << "a later frame did not draw the view";
}

TEST_F(LaunchPictureViewTest, ATallPageStopsAtTheFootOfThePageViewAboveTheStatusLine) {
  Window window;
  ASSERT_TRUE(iterate_until([&] { return window.view_drawn > 0; })) << "the window never drew";
  auto picture = show_picture(window);
  ASSERT_TRUE(picture);
  GtkWidget* image = nullptr;
  ASSERT_TRUE(iterate_until([&] {
    GList* children = gtk_container_get_children(GTK_CONTAINER(window.overlay));
    image = nullptr;
    for (GList* child = children; child; child = child->next) {
      if (std::string(gtk_widget_get_name(GTK_WIDGET(child->data))) == "launch-picture")
        image = GTK_WIDGET(child->data);
    }
    g_list_free(children);
    return image && gtk_widget_get_allocated_height(image) > 1;
  }));
  GtkAllocation shown;
  gtk_widget_get_allocation(image, &shown);
  const WindowSize view = window.view_size();
  const auto place = first_page_place(view, {kCommonPageWidthPoints, 792});
  ASSERT_TRUE(place);
  ASSERT_GT(place->y + place->height, view.height) << "the page fits: nothing to hold back";
  int left = 0;
  int top = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(image, window.overlay, 0, 0, &left, &top));
  const int bottom = top + shown.height;
  EXPECT_NEAR(top, place->y, 1);
  EXPECT_NEAR(bottom, view.height - 26, 1) << "the picture covers the status line";
}

// The picture is the drag projection's layers stacked on white paper, whatever the engine puts in
// which layer: here the rest of the page holds one square, a group's layer is a single transparent
// pixel, and another group's layer holds a second square.
TEST_F(LaunchPictureViewTest, TheLayersAreStackedOnWhitePaper) {
  Window window;
  ASSERT_TRUE(iterate_until([&] { return window.view_drawn > 0; })) << "the window never drew";
  const WindowSize size = window.view_size();
  const auto scale = first_page_scale(size, kCommonPageWidthPoints);
  ASSERT_TRUE(scale);
  const int wide = static_cast<int>(kCommonPageWidthPoints * *scale);
  const int high = static_cast<int>(792 * *scale);
  const double red[3] = {1, 0, 0};
  const double blue[3] = {0, 0, 1};
  const std::vector<std::string> layers = {layer_png(wide, high, 20, 20, red),
                                           layer_png(1, 1, 2, 2, red),
                                           layer_png(wide, high, 200, 100, blue)};
  auto picture = LaunchPictureView::show(GTK_OVERLAY(window.overlay), layers, *scale, size, 1);
  ASSERT_TRUE(picture);

  GtkWidget* image = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(window.overlay));
  for (GList* child = children; child; child = child->next) {
    if (std::string(gtk_widget_get_name(GTK_WIDGET(child->data))) == "launch-picture")
      image = GTK_WIDGET(child->data);
  }
  g_list_free(children);
  ASSERT_TRUE(image);
  cairo_surface_t* surface = nullptr;
  g_object_get(image, "surface", &surface, nullptr);
  ASSERT_TRUE(surface);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Pixels are 32-bit native-endian ARGB: blue, green, red on a little-endian machine.
  auto rgb_at = [&](int x, int y) {
    const unsigned char* p = data + y * stride + x * 4;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  EXPECT_EQ(rgb_at(40, 40), (std::array<int, 3>{255, 0, 0})) << "the rest of the page";
  EXPECT_EQ(rgb_at(220, 120), (std::array<int, 3>{0, 0, 255})) << "the second group";
  EXPECT_EQ(rgb_at(400, 400), (std::array<int, 3>{255, 255, 255})) << "the paper";
  cairo_surface_destroy(surface);
}

TEST_F(LaunchPictureViewTest, APictureGoneBeforeItsFirstFrameLeavesTheViewDrawnAsEver) {
  Window window;
  ASSERT_TRUE(iterate_until([&] { return window.view_drawn > 0; })) << "the window never drew";
  auto picture = show_picture(window);
  ASSERT_TRUE(picture);
  picture->stand_in_for_blank_view(window.view, GdkRGBA{1, 1, 1, 1});
  picture.reset();
  const int view_drawn = window.view_drawn;

  gtk_widget_queue_draw(window.view);
  ASSERT_TRUE(window.next_frame());
  EXPECT_EQ(window.view_drawn, view_drawn + 1);
}

}  // namespace
}  // namespace wendle::ui::launch_picture_view_test
