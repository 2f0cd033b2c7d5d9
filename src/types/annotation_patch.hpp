// The creation, change or deletion of one annotation, carried by an "edit_annotation" operation.
// Its keys are the protocol message's own snake_case names, so the patch passes on key for key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/colors.hpp"

namespace wendle::types {

// Every field is optional and passed on unchecked: which fields an action and a subtype need,
// and the allowed literals, are for the payload codec and the sidecar.
struct AnnotationPatch {
  std::optional<std::string> client_id;  // the caller's correlation id for a new annotation
  std::optional<std::string> icon;
  std::optional<std::string> end_arrow;
  std::optional<std::string> action;  // "create", "update", "delete"
  std::optional<std::string> stamp_text;
  std::optional<std::string> stamp_shape;
  std::optional<double> stamp_rotation;  // clockwise, degrees
  std::optional<bool> stamp_keep_proportion;
  std::optional<std::string> stamp_template_id;
  std::optional<std::string> stamp_template_version;
  std::optional<std::string> annotation_id;  // the existing annotation to update or delete
  std::optional<std::string> subtype;
  std::optional<std::array<double, 4>> rect;  // x0, y0, x1, y1 in page coordinates
  std::optional<std::string> contents;
  std::optional<std::string> author;  // shown with the annotation; not an identity
  std::optional<Rgb> color;
  std::optional<Rgb> fill;
  std::optional<double> opacity;
  std::optional<double> font_size;
  std::optional<std::string> font_asset_id;
  std::optional<double> border_width;
  std::optional<std::vector<double>> points;            // x, y, x, y, ... in page coordinates
  std::optional<std::vector<std::vector<double>>> ink;  // one flat point list per stroke
  std::optional<std::string> reply_to_id;
  std::optional<std::string> image_asset_id;
  std::optional<std::string> state;
  std::optional<bool> plain_text_confirmed;             // rich text may become plain text
  std::optional<std::vector<std::string>> related_ids;  // on delete: the replies removed with it
  std::optional<std::string> schema;

  friend bool operator==(const AnnotationPatch&, const AnnotationPatch&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out: a patch with nothing set is written "{}".
template <>
struct wendle::base::JsonRecord<wendle::types::AnnotationPatch> {
  using R = wendle::types::AnnotationPatch;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("AnnotationPatch", UnknownKeys::reject,
      optional("client_id", &R::client_id, kOmit),
      optional("icon", &R::icon, kOmit),
      optional("end_arrow", &R::end_arrow, kOmit),
      optional("action", &R::action, kOmit),
      optional("stamp_text", &R::stamp_text, kOmit),
      optional("stamp_shape", &R::stamp_shape, kOmit),
      optional("stamp_rotation", &R::stamp_rotation, kOmit),
      optional("stamp_keep_proportion", &R::stamp_keep_proportion, kOmit),
      optional("stamp_template_id", &R::stamp_template_id, kOmit),
      optional("stamp_template_version", &R::stamp_template_version, kOmit),
      optional("annotation_id", &R::annotation_id, kOmit),
      optional("subtype", &R::subtype, kOmit),
      optional("rect", &R::rect, kOmit),
      optional("contents", &R::contents, kOmit),
      optional("author", &R::author, kOmit),
      optional("color", &R::color, kOmit),
      optional("fill", &R::fill, kOmit),
      optional("opacity", &R::opacity, kOmit),
      optional("font_size", &R::font_size, kOmit),
      optional("font_asset_id", &R::font_asset_id, kOmit),
      optional("border_width", &R::border_width, kOmit),
      optional("points", &R::points, kOmit),
      optional("ink", &R::ink, kOmit),
      optional("reply_to_id", &R::reply_to_id, kOmit),
      optional("image_asset_id", &R::image_asset_id, kOmit),
      optional("state", &R::state, kOmit),
      optional("plain_text_confirmed", &R::plain_text_confirmed, kOmit),
      optional("related_ids", &R::related_ids, kOmit),
      optional("schema", &R::schema, kOmit));
  // clang-format on
};
