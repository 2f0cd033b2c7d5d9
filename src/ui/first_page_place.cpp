#include "ui/first_page_place.hpp"

#include <algorithm>
#include <cmath>

namespace wendle::ui {
namespace {

// Around the page view (web/src/app.css): the thumbnails' column and the side panel beside it,
// the toolbar and the tab bar above it, the status line below it.
constexpr double kThumbnailsWidth = 148;
constexpr double kSidePanelWidth = 300;
constexpr double kBarsAbove = 44 + 34;
constexpr double kStatusLineHeight = 26;
// The page view (web/src/view): a fitted width keeps this much room beside the page, a gap lies
// above the first page and beside the column, and the zoom stays within its bounds. A PDF point
// is 96/72 CSS pixels at 100 %.
constexpr double kFitMargin = 40;
constexpr double kPageGap = 12;
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 4;
constexpr double kCssPerPoint = 96.0 / 72.0;

// The page view's box in the web view: where page 1's place is worked out from; none when the
// view leaves no room for pages.
std::optional<PlaceRect> page_view_of(WindowSize view) {
  const double width = view.width - kThumbnailsWidth - kSidePanelWidth;
  const double height = view.height - kBarsAbove - kStatusLineHeight;
  if (width <= 0 || height <= 0) return std::nullopt;
  return PlaceRect{.x = kThumbnailsWidth, .y = kBarsAbove, .width = width, .height = height};
}

}  // namespace

bool page_view_as_assumed(WindowSize view, double left, double top) {
  const auto assumed = page_view_of(view);
  return assumed && std::abs(left - assumed->x) <= 1 && std::abs(top - assumed->y) <= 1;
}

std::optional<double> first_page_scale(WindowSize view, double page_width) {
  const auto box = page_view_of(view);
  if (!box || page_width <= 0) return std::nullopt;
  // The zoom fitted to the width, within its bounds, as the view's zoom control holds it.
  const double across = (box->width - kFitMargin) / (page_width * kCssPerPoint);
  const double zoom = across > 0 ? std::clamp(across, kMinScale, kMaxScale) : 1.0;
  return zoom * kCssPerPoint;
}

std::optional<PlaceRect> first_page_place(WindowSize view, PagePoints page) {
  const auto box = page_view_of(view);
  const auto scale = first_page_scale(view, page.width);
  if (!box || !scale || page.height <= 0) return std::nullopt;
  const double width = page.width * *scale;
  // The page is centred in a column as wide as the view, or as the page and a gap each side.
  const double column = std::max(box->width, width + 2 * kPageGap);
  const double left = std::max(kPageGap, (column - width) / 2);
  return PlaceRect{
      .x = box->x + left, .y = box->y + kPageGap, .width = width, .height = page.height * *scale};
}

std::optional<PlaceRect> shown_in_page_view(WindowSize view, PlaceRect place) {
  const auto box = page_view_of(view);
  if (!box) return std::nullopt;
  const double left = std::max(place.x, box->x);
  const double top = std::max(place.y, box->y);
  const double right = std::min(place.x + place.width, box->x + box->width);
  const double bottom = std::min(place.y + place.height, box->y + box->height);
  if (right <= left || bottom <= top) return std::nullopt;
  return PlaceRect{.x = left, .y = top, .width = right - left, .height = bottom - top};
}

}  // namespace wendle::ui
