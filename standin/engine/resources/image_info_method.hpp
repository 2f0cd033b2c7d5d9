// ResourceService.GetImageInfo: the pixel size of a library image, read from its PNG or JPEG
// header; the engine decodes no pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "standin/engine/calls/method_table.hpp"

namespace wendle::standin {

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size in a PNG's IHDR chunk or a JPEG's first frame header; none when the bytes are neither,
// the header is cut short or a side is 0.
std::optional<ImageSize> image_header_size(std::string_view bytes);

// Adds GetImageInfo: the asset as ReadResource finds it (same refusals), then its size; an image
// whose header does not read is INVALID_ARGUMENT "editor_image_unreadable".
void add_image_info_method(MethodTable& table);

}  // namespace wendle::standin
