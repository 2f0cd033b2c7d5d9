// Where the shell puts its picture of page 1: the front end's page 1 as measured in the real
// window at these sizes (the canvas's rectangle, read through WebDriver), and the cases where the
// zoom's bounds or the view's room decide.
#include "ui/first_page_place.hpp"

#include <gtest/gtest.h>

namespace wendle::ui::first_page_place_test {
namespace {

constexpr PagePoints kLetter{612, 792};

TEST(FirstPagePlace, PageOneLiesWhereTheFrontEndDrawsItAtEveryWindowSize) {
  struct Case {
    WindowSize view;
    PagePoints page;
    PlaceRect place;
  };
  const Case cases[] = {
      {{1280, 800}, kLetter, {168, 90, 792, 1024.9412}},
      {{1360, 860}, kLetter, {168, 90, 872, 1128.4706}},  // the window's own size
      {{1000, 700}, kLetter, {168, 90, 512, 662.5882}},
      {{1600, 1000}, kLetter, {168, 90, 1112, 1439.0588}},
      {{960, 900}, kLetter, {168, 90, 472, 610.8235}},       // the smallest window
      {{1280, 800}, {595, 842}, {168, 90, 792, 1120.7798}},  // A4: the same width
      {{1280, 800}, {842, 595}, {168, 90, 792, 559.6675}},   // landscape
      // The zoom's bounds: a small page stops at 400 %, centred; a huge one at 25 %, off the side.
      {{1600, 1000}, {144, 144}, {148 + 192, 90, 768, 768}},
      {{1000, 700}, {14400, 14400}, {148 + 12, 90, 4800, 4800}},
  };
  for (const Case& c : cases) {
    const auto place = first_page_place(c.view, c.page);
    ASSERT_TRUE(place) << c.view.width << " x " << c.view.height;
    EXPECT_NEAR(place->x, c.place.x, 0.01) << c.view.width << " x " << c.view.height;
    EXPECT_NEAR(place->y, c.place.y, 0.01) << c.view.width << " x " << c.view.height;
    EXPECT_NEAR(place->width, c.place.width, 0.01) << c.view.width << " x " << c.view.height;
    EXPECT_NEAR(place->height, c.place.height, 0.01) << c.view.width << " x " << c.view.height;
  }
}

TEST(FirstPagePlace, NoPlaceWithoutRoomForPagesOrWithoutAPageSize) {
  EXPECT_FALSE(first_page_place({400, 800}, kLetter));   // the panels take the whole width
  EXPECT_FALSE(first_page_place({1280, 100}, kLetter));  // the bars take the whole height
  EXPECT_FALSE(first_page_place({1280, 800}, {0, 792}));
  EXPECT_FALSE(first_page_place({1280, 800}, {612, 0}));
}

TEST(FirstPagePlace, OnlyThePartInsideThePageViewIsShown) {
  struct Case {
    PlaceRect place;
    PlaceRect shown;
    const char* what;
  };
  // The page view of a 1280 x 800 view: x 148 to 980, y 78 to 774 (the status line below).
  const Case cases[] = {
      {{168, 90, 792, 1024.9412},
       {168, 90, 792, 684},
       "a letter page runs on under the status line"},
      {{168, 90, 792, 559.6675}, {168, 90, 792, 559.6675}, "a landscape page fits"},
      {{160, 90, 4800, 4800}, {160, 90, 820, 684}, "a huge page runs off the side too"},
  };
  for (const Case& c : cases) {
    const auto shown = shown_in_page_view({1280, 800}, c.place);
    ASSERT_TRUE(shown) << c.what;
    EXPECT_NEAR(shown->x, c.shown.x, 0.01) << c.what;
    EXPECT_NEAR(shown->y, c.shown.y, 0.01) << c.what;
    EXPECT_NEAR(shown->width, c.shown.width, 0.01) << c.what;
    EXPECT_NEAR(shown->height, c.shown.height, 0.01) << c.what;
  }
  EXPECT_FALSE(shown_in_page_view({1280, 800}, {168, 780, 792, 100}));  // all below the view
  EXPECT_FALSE(shown_in_page_view({400, 800}, {168, 90, 792, 100}));    // no page view
}

TEST(FirstPagePlace, ThePictureIsAskedForAtThePixelsAPointOfTheFittedWidth) {
  EXPECT_NEAR(*first_page_scale({1280, 800}, kCommonPageWidthPoints), 792.0 / 612, 1e-9);
  EXPECT_NEAR(*first_page_scale({1600, 1000}, 144), 4 * 96.0 / 72, 1e-9);
  EXPECT_FALSE(first_page_scale({448, 800}, kCommonPageWidthPoints));
}

TEST(FirstPagePlace, ThePictureHoldsOnlyWhileThePageViewLiesWhereItAssumed) {
  // The page view as the front end first lays it out in a 1280 x 800 view: right of the
  // thumbnails, under the toolbar and the tabs.
  EXPECT_TRUE(page_view_as_assumed({1280, 800}, 148, 78));
  EXPECT_TRUE(page_view_as_assumed({1280, 800}, 148.4, 77.6));  // fractions of a pixel
  struct Case {
    double left;
    double top;
    const char* what;
  };
  const Case moved[] = {
      {148, 78 + 41, "a bar above the pages"},
      {0, 78, "no thumbnails"},
      {148, 78 + 34, "no tab bar"},
  };
  for (const Case& c : moved)
    EXPECT_FALSE(page_view_as_assumed({1280, 800}, c.left, c.top)) << c.what;
  EXPECT_FALSE(page_view_as_assumed({400, 800}, 148, 78));  // no room for pages
}

}  // namespace
}  // namespace wendle::ui::first_page_place_test
