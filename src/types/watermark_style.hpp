// How one watermark looks and where it sits on a page. An "add_watermark" operation carries it
// (written as text) and a saved watermark template carries it (written as a value tree, whose
// keys come out in byte order).
#pragma once

#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "types/colors.hpp"

namespace wendle::types {

// The strings limited to a few literals by the protocol are passed on unchecked; the payload
// codec checks them, the sidecar checks fonts, images and ranges.
struct WatermarkStyle {
  std::string kind;  // "text" or "image"
  std::string text;  // an image style carries one too
  std::string font_asset_id;
  std::optional<std::string> asset_id;  // the image asset; none for a text watermark
  std::string size_mode;                // "fixed" or "page_width_ratio"
  double font_size = 0;                 // points
  double image_width = 0;               // points
  double width_ratio = 0;               // of the page width
  Rgb color{};
  double opacity = 0;
  double angle = 0;  // degrees
  bool underline = false;
  std::string layout;   // "single" or "tile"
  std::string density;  // spacing of a tiled pattern
  double gap_x = 0;     // points
  double gap_y = 0;
  std::string horizontal;
  std::string vertical;
  double offset_x = 0;  // points, from the aligned position
  double offset_y = 0;
  std::string layer;   // "foreground" or "background"
  std::string schema;  // "watermark_style/1"

  friend bool operator==(const WatermarkStyle&, const WatermarkStyle&) = default;
};

}  // namespace wendle::types

// The protocol requires every key and takes null for asset_id, so a missing asset is written as
// null.
template <>
struct wendle::base::JsonRecord<wendle::types::WatermarkStyle> {
  using R = wendle::types::WatermarkStyle;
  // clang-format off
  static constexpr auto spec = record<R>("WatermarkStyle", UnknownKeys::reject,
                                         required("kind", &R::kind),
                                         required("text", &R::text),
                                         required("font_asset_id", &R::font_asset_id),
                                         optional("asset_id", &R::asset_id),
                                         required("size_mode", &R::size_mode),
                                         required("font_size", &R::font_size),
                                         required("image_width", &R::image_width),
                                         required("width_ratio", &R::width_ratio),
                                         required("color", &R::color),
                                         required("opacity", &R::opacity),
                                         required("angle", &R::angle),
                                         required("underline", &R::underline),
                                         required("layout", &R::layout),
                                         required("density", &R::density),
                                         required("gap_x", &R::gap_x),
                                         required("gap_y", &R::gap_y),
                                         required("horizontal", &R::horizontal),
                                         required("vertical", &R::vertical),
                                         required("offset_x", &R::offset_x),
                                         required("offset_y", &R::offset_y),
                                         required("layer", &R::layer),
                                         required("schema", &R::schema));
  // clang-format on
};
