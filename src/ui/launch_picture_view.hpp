// The engine's picture of the launch file's page 1, shown over the web view (in the window's
// overlay) in the rectangle where the front end will draw that page, scaled to it (to the whole
// pixel), and only as far as the page view shows that page: never over the status line below. It
// takes no input: clicks, the wheel and keys go through to the web view beneath. Removed when
// dropped.
//
// Threads: main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/first_page_place.hpp"

typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkRGBA GdkRGBA;

namespace wendle::ui {

class LaunchPictureView {
 public:
  // The picture of the PNG layers `layers` stacked on white paper, the first at the bottom, each
  // drawn to the size of the largest, at `pixels_per_point` device pixels a point; placed as page
  // 1 is in a web view of `view` pixels whose screen has `device_scale` device pixels to one of
  // its own. None when a layer is no picture, the view has no place for the page, or the picture
  // is far off the size of that place (then it is not the page the front end draws).
  static std::unique_ptr<LaunchPictureView> show(GtkOverlay* overlay,
                                                 const std::vector<std::string>& layers,
                                                 double pixels_per_point, WindowSize view,
                                                 int device_scale);
  ~LaunchPictureView();
  LaunchPictureView(const LaunchPictureView&) = delete;
  LaunchPictureView& operator=(const LaunchPictureView&) = delete;

  // The picture's first frame stands in for `view`, the widget beneath it, while that view has
  // drawn nothing of its page yet: the frame paints `blank` (the colour of the empty view) where
  // the view lies instead of drawing the view. A web view draws its first frame only once its
  // page's process has sent one, and waits for that (up to half a second) inside the window's
  // frame, so the picture would otherwise come on screen only with the page's first frame. Later
  // frames draw the view as ever.
  void stand_in_for_blank_view(GtkWidget* view, const GdkRGBA& blank);

  // The web view's size it was placed for.
  WindowSize placed_for() const { return view_; }
  PlaceRect place() const { return place_; }

 private:
  struct Drawing;
  LaunchPictureView(std::unique_ptr<Drawing> drawing, WindowSize view, PlaceRect place);
  std::unique_ptr<Drawing> drawing_;
  WindowSize view_;
  PlaceRect place_;
};

// Whether a picture `pixels_wide` device pixels wide is the page drawn for a place `place_width`
// pixels wide on a screen of `device_scale`: within a factor of two (a page of another width than
// the one the picture was asked for is scaled; one that far off is another layout).
bool picture_fits_place(int pixels_wide, double place_width, int device_scale);

}  // namespace wendle::ui
