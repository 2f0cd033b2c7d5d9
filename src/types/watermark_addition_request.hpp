// The housekeeping requests of the add-watermark dialog: page sizes, listing, saving and deleting
// watermark templates, and cancelling the dialog's pending previews. Putting a watermark on pages
// is an "add_watermark" edit operation instead.
#pragma once

#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "types/record_io.hpp"
#include "types/watermark_style.hpp"

namespace wendle::types {

// The command refuses an `action` other than its five itself; which fields an action needs is
// left to the sidecar.
struct WatermarkAdditionRequest {
  std::string action;  // "capabilities", "templates", "save-template", "delete-template", "cancel"
  std::string expected_revision;
  std::optional<std::string> name;      // a display name, never a location
  std::optional<std::string> group_id;  // the dialog's watermark group
  std::optional<WatermarkStyle> style;
  std::optional<std::string> template_id;
  std::optional<std::string> template_version;

  friend bool operator==(const WatermarkAdditionRequest&,
                         const WatermarkAdditionRequest&) = default;
};

}  // namespace wendle::types

// The request is written only as a value tree (the command takes `action` out of it for the
// path), fields that are none left out.
template <>
struct wendle::base::JsonRecord<wendle::types::WatermarkAdditionRequest> {
  using R = wendle::types::WatermarkAdditionRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("WatermarkAdditionRequest", UnknownKeys::reject,
      required("action", &R::action),
      required("expectedRevision", &R::expected_revision),
      optional("name", &R::name, kOmit),
      optional("groupId", &R::group_id, kOmit),
      optional("style", &R::style, kOmit),
      optional("templateId", &R::template_id, kOmit),
      optional("templateVersion", &R::template_version, kOmit));
  // clang-format on
};

// Only from_value and to_value exist: the record has no text form of its own.
extern template struct wendle::types::RecordIo<wendle::types::WatermarkAdditionRequest>;
