// Where the front end draws page 1 of a document it has just opened, worked out from the size of
// the web view alone, so that the shell can show the engine's picture of that page in the very
// same place before the front end is ready. The numbers are the workbench's as it first shows a
// document (web/src/app.css, web/src/view/zoom.ts and pageLayout.ts): the toolbar and the tab bar
// above the pages, the thumbnails to the left, the side panel to the right, the status line at the
// foot, and the page fitted to the view's width at the top of its column. In CSS pixels, which are
// the view's own (GTK's logical) pixels.
#pragma once

#include <optional>

#include "ui/window_fit.hpp"

namespace wendle::ui {

// A page's size as shown, in PDF points.
struct PagePoints {
  double width = 0;
  double height = 0;
};

struct PlaceRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The width of a US Letter page: what the picture is asked for at before the page's own size is
// known (most documents are Letter or A4, which is 3 % narrower).
inline constexpr double kCommonPageWidthPoints = 612;

// CSS pixels for each point at which page 1, `page_width` points wide, is shown in a web view of
// `view` pixels; none when the view leaves no room for pages.
[[nodiscard]] std::optional<double> first_page_scale(WindowSize view, double page_width);

// Whether the page view's top-left corner `seen`, as the front end lays it out, is the one the
// place of page 1 was worked out from in a web view of `view` pixels (to a pixel: the front end's
// boxes lie on fractions of a pixel). Page 1 lies at that corner: a bar above the pages or another
// column beside them puts it elsewhere. The width is not compared: the side panel comes into the
// front end's layout a moment after the page view, long before page 1 is drawn.
[[nodiscard]] bool page_view_as_assumed(WindowSize view, double left, double top);

// Page 1's rectangle in the web view; none when the view leaves no room for pages or the page has
// no size.
[[nodiscard]] std::optional<PlaceRect> first_page_place(WindowSize view, PagePoints page);

// The part of `place` that the page view shows in a web view of `view` pixels: a page taller than
// the view runs on below it, under the status line, where only the page view's scrolling brings
// it. None when none of it shows.
[[nodiscard]] std::optional<PlaceRect> shown_in_page_view(WindowSize view, PlaceRect place);

}  // namespace wendle::ui
