// A small picture of one page, as the merge screen shows the pages it lists: the page drawn by
// poppler on white, its longer side kThumbnailSide pixels, written as a PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin {

inline constexpr int kThumbnailSide = 240;

// The PNG of page `index` (0-based) of the document `pdf`; none when poppler cannot read the
// document or draw the page.
std::optional<std::string> page_thumbnail_png(std::string_view pdf, std::uint32_t index);

// The same drawn with its longer side `longer_side` pixels.
std::optional<std::string> page_picture_png(std::string_view pdf, std::uint32_t index,
                                            int longer_side);

// The same drawn at `pixels_per_point` pixels for each point of the page (a scale of 1 draws one
// pixel a point).
std::optional<std::string> page_picture_png_at(std::string_view pdf, std::uint32_t index,
                                               double pixels_per_point);

}  // namespace wendle::standin
