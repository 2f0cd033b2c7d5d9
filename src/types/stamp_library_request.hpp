// The request of the stamp library command (list, save, remove or mark as recent) and the look
// of a stamp template that a save carries. The keys are the protocol messages' own JSON names:
// camelCase for the request, snake_case for the style.
#pragma once

#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "types/colors.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

struct StampStyle {
  std::optional<std::string> stamp_text;  // may hold line breaks
  std::optional<std::string> stamp_shape;
  std::optional<bool> stamp_keep_proportion;
  std::optional<std::string> font_asset_id;
  std::optional<double> font_size;  // points
  std::optional<Rgb> color;         // text and outline
  std::optional<double> border_width;
  std::optional<std::string> image_asset_id;

  friend bool operator==(const StampStyle&, const StampStyle&) = default;
};

// `action` is not checked here: the command refuses anything but "list", "save", "remove" and
// "recent" itself.
struct StampLibraryRequest {
  std::string expected_revision;  // the session revision the request is bound to
  std::string action;
  std::optional<std::string> name;
  std::optional<StampStyle> style;
  std::optional<std::string> template_id;
  std::optional<std::string> expected_version;  // of that template

  friend bool operator==(const StampLibraryRequest&, const StampLibraryRequest&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out; a style with nothing set is written "{}".
template <>
struct wendle::base::JsonRecord<wendle::types::StampStyle> {
  using R = wendle::types::StampStyle;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("StampStyle", UnknownKeys::reject,
      optional("stamp_text", &R::stamp_text, kOmit),
      optional("stamp_shape", &R::stamp_shape, kOmit),
      optional("stamp_keep_proportion", &R::stamp_keep_proportion, kOmit),
      optional("font_asset_id", &R::font_asset_id, kOmit),
      optional("font_size", &R::font_size, kOmit),
      optional("color", &R::color, kOmit),
      optional("border_width", &R::border_width, kOmit),
      optional("image_asset_id", &R::image_asset_id, kOmit));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::StampLibraryRequest> {
  using R = wendle::types::StampLibraryRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("StampLibraryRequest", UnknownKeys::reject,
      required("expectedRevision", &R::expected_revision),
      required("action", &R::action),
      optional("name", &R::name, kOmit),
      optional("style", &R::style, kOmit),
      optional("templateId", &R::template_id, kOmit),
      optional("expectedVersion", &R::expected_version, kOmit));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::StampLibraryRequest>;
