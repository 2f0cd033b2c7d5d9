// The drawing style of a vector graphic on a page, as an edit operation gives it to the lines,
// shapes and copies it changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "types/colors.hpp"

namespace wendle::types {

// Values are passed on unchecked; the payload codec checks the protocol's literals and ranges.
struct VectorStyle {
  std::optional<Rgba> fill;     // none: no fill
  std::optional<Rgba> stroke;   // none: no stroke
  double stroke_width = 0;      // in the units of the graphic's geometry, not screen pixels
  std::string line_style;       // "solid", "dashed", "dotted"
  std::uint64_t line_cap = 0;   // PDF line cap: 0 butt, 1 round, 2 projecting square
  std::uint64_t line_join = 0;  // PDF line join: 0 miter, 1 round, 2 bevel

  friend bool operator==(const VectorStyle&, const VectorStyle&) = default;
};

}  // namespace wendle::types

// The protocol requires all six keys, so a missing colour is written as null.
template <>
struct wendle::base::JsonRecord<wendle::types::VectorStyle> {
  using R = wendle::types::VectorStyle;
  // clang-format off
  static constexpr auto spec = record<R>("VectorStyle", UnknownKeys::reject,
                                         optional("fill", &R::fill),
                                         optional("stroke", &R::stroke),
                                         required("strokeWidth", &R::stroke_width),
                                         required("lineStyle", &R::line_style),
                                         required<SizeCodec>("lineCap", &R::line_cap),
                                         required<SizeCodec>("lineJoin", &R::line_join));
  // clang-format on
};
