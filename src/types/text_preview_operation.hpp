// One edit of a document: text, images, icons, shapes, tables, graphic objects, text
// backgrounds, annotations or watermarks. The record is the flat union of the keys of the
// fifteen operation kinds, named by `operation`; it checks JSON shapes only. Which keys a kind
// needs and which values are allowed are checked when the payload codec turns the operation into
// one branch of the protocol union, and by the sidecar.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/annotation_patch.hpp"
#include "types/colors.hpp"
#include "types/editor_table.hpp"
#include "types/vector_style.hpp"
#include "types/watermark_style.hpp"

namespace wendle::types {

using Quad = std::array<double, 4>;    // a box [x0, y0, x1, y1], or four sides
using Matrix = std::array<double, 6>;  // a PDF affine matrix [a, b, c, d, e, f]

// Identifiers of targets, units and elements are logical ones of the current snapshot, not PDF
// object numbers. Integer fields keep their own width; the codec checks the protocol's ranges.
struct TextPreviewOperation {
  std::optional<AnnotationPatch> annotation;
  std::optional<WatermarkStyle> watermark_style;
  std::optional<std::vector<std::string>> page_ids;  // opaque page identifiers, not numbers
  std::optional<std::string> group_id;
  std::optional<std::string> operation;  // the kind
  std::optional<std::string> target_id;
  std::optional<std::vector<std::string>> target_ids;
  std::optional<Matrix> transform;
  std::optional<Quad> endpoints;  // a line's [x0, y0, x1, y1]
  std::optional<VectorStyle> style;
  std::optional<std::string> icon_name;
  std::optional<EditorTable> table;
  std::optional<EditorTableRecognition> recognition;
  std::optional<std::vector<std::string>> target_unit_ids;
  std::optional<std::string> mode;  // text background mode
  std::optional<Quad> padding;      // top, right, bottom, left, in points
  std::optional<std::string> anchor_target_id;
  std::optional<std::string> side;
  std::optional<std::string> expected_revision;
  std::optional<std::string> asset_id;
  std::optional<std::string> kind;  // shape kind
  // Absent, null (explicitly no colour) or a colour: the three reach the protocol apart.
  std::optional<std::optional<Rgba>> fill;
  std::optional<std::optional<Rgba>> stroke;
  std::optional<double> stroke_width;
  std::optional<std::string> line_style;
  std::optional<std::uint8_t> line_cap;
  std::optional<std::uint8_t> line_join;
  std::optional<std::string> start_arrow;
  std::optional<std::string> end_arrow;
  std::optional<std::string> target_element_id;
  std::optional<std::string> target_unit_id;
  std::optional<bool> shared_form_confirmed;  // given by the user only
  std::optional<std::string> shared_form_scope;
  std::optional<std::uint64_t> page;  // from 0
  std::optional<Quad> bbox;           // page coordinates
  std::optional<std::string> text;
  std::optional<std::string> font_asset_id;
  std::optional<std::string> font_write_mode;
  std::optional<std::string> font_decision_version;
  std::optional<double> font_size;
  std::optional<Rgba> color;
  std::optional<std::string> alignment;
  std::optional<double> line_height;  // a factor
  std::optional<std::int32_t> rotation;
  std::optional<double> opacity;
  std::optional<std::string> fit;
  std::optional<std::string> placement_mode;
  std::optional<std::string> replacement_target_element_id;
  std::optional<std::uint64_t> stacking_order;  // background to foreground, among new objects
  std::optional<std::string> layer_id;
  std::optional<base::Point> origin;  // text baseline, unrotated page coordinates
  std::optional<double> angle_degrees;
  std::optional<std::string> overflow;

  friend bool operator==(const TextPreviewOperation&, const TextPreviewOperation&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out; fill and stroke are left out when absent and written as
// null when null. In the array form they are the only ones an array may end before.
template <>
struct wendle::base::JsonRecord<wendle::types::TextPreviewOperation> {
  using R = wendle::types::TextPreviewOperation;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("TextPreviewOperation", UnknownKeys::reject,
      optional("annotation", &R::annotation, kOmit),
      optional("watermarkStyle", &R::watermark_style, kOmit),
      optional("pageIds", &R::page_ids, kOmit),
      optional("groupId", &R::group_id, kOmit),
      optional("operation", &R::operation, kOmit),
      optional("targetId", &R::target_id, kOmit),
      optional("targetIds", &R::target_ids, kOmit),
      optional("transform", &R::transform, kOmit),
      optional("endpoints", &R::endpoints, kOmit),
      optional("style", &R::style, kOmit),
      optional("iconName", &R::icon_name, kOmit),
      optional("table", &R::table, kOmit),
      optional("recognition", &R::recognition, kOmit),
      optional("targetUnitIds", &R::target_unit_ids, kOmit),
      optional("mode", &R::mode, kOmit),
      optional("padding", &R::padding, kOmit),
      optional("anchorTargetId", &R::anchor_target_id, kOmit),
      optional("side", &R::side, kOmit),
      optional("expectedRevision", &R::expected_revision, kOmit),
      optional("assetId", &R::asset_id, kOmit),
      optional("kind", &R::kind, kOmit),
      absent_at_array_end(three_state("fill", &R::fill)),
      absent_at_array_end(three_state("stroke", &R::stroke)),
      optional("strokeWidth", &R::stroke_width, kOmit),
      optional("lineStyle", &R::line_style, kOmit),
      optional("lineCap", &R::line_cap, kOmit),
      optional("lineJoin", &R::line_join, kOmit),
      optional("startArrow", &R::start_arrow, kOmit),
      optional("endArrow", &R::end_arrow, kOmit),
      optional("targetElementId", &R::target_element_id, kOmit),
      optional("targetUnitId", &R::target_unit_id, kOmit),
      optional("sharedFormConfirmed", &R::shared_form_confirmed, kOmit),
      optional("sharedFormScope", &R::shared_form_scope, kOmit),
      optional<SizeCodec>("page", &R::page, kOmit),
      optional("bbox", &R::bbox, kOmit),
      optional("text", &R::text, kOmit),
      optional("fontAssetId", &R::font_asset_id, kOmit),
      optional("fontWriteMode", &R::font_write_mode, kOmit),
      optional("fontDecisionVersion", &R::font_decision_version, kOmit),
      optional("fontSize", &R::font_size, kOmit),
      optional("color", &R::color, kOmit),
      optional("alignment", &R::alignment, kOmit),
      optional("lineHeight", &R::line_height, kOmit),
      optional("rotation", &R::rotation, kOmit),
      optional("opacity", &R::opacity, kOmit),
      optional("fit", &R::fit, kOmit),
      optional("placementMode", &R::placement_mode, kOmit),
      optional("replacementTargetElementId", &R::replacement_target_element_id, kOmit),
      optional<SizeCodec>("stackingOrder", &R::stacking_order, kOmit),
      optional("layerId", &R::layer_id, kOmit),
      optional("origin", &R::origin, kOmit),
      optional("angleDegrees", &R::angle_degrees, kOmit),
      optional("overflow", &R::overflow, kOmit));
  // clang-format on
};
