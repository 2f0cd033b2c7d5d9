// One page of the list of text sources of a page, as the sources route answers it and as
// editor_sources returns it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// One text source. The four state strings are kept as the sidecar gave them; the front end falls
// back to its "unknown" label for values it does not know.
struct EditorSourceItem {
  std::string source_id;  // valid only with the revision of the inventory that lists it
  std::string text_preview;
  bool text_truncated = false;
  std::string decoding;               // "unavailable", "decoded"
  std::string location;               // "unknown", "baseline_only", "metric_cells", "degenerate"
  std::string paint_intent;           // "unknown", "paint", "invisible", "paint_and_clip", ...
  std::string metric_page_relation;   // "unknown", "partial", "inside", "outside"
  std::optional<base::Point> origin;  // baseline origin, unrotated page coordinates
  std::optional<std::string> editable_unit_id;
  bool read_only = false;

  friend bool operator==(const EditorSourceItem&, const EditorSourceItem&) = default;
};

struct EditorSourceInventory {
  std::string revision;     // of the page's source model, not an artifact revision
  std::uint64_t total = 0;  // sources in the whole result, not in this page
  std::vector<EditorSourceItem> items;
  std::optional<std::uint64_t> next_offset;  // none: no further page (not offset 0)

  friend bool operator==(const EditorSourceInventory&, const EditorSourceInventory&) = default;
};

[[nodiscard]] base::JsonResult<EditorSourceInventory> parse_editor_source_inventory(
    std::string_view text);

}  // namespace wendle::types

// An array form may end before `editableUnitId`, but `readOnly` after it has no default, so an
// array of 8 or 9 elements names position 9 as missing.
template <>
struct wendle::base::JsonRecord<wendle::types::EditorSourceItem> {
  using R = wendle::types::EditorSourceItem;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSourceItem", UnknownKeys::ignore,
      required("sourceId", &R::source_id),
      required("textPreview", &R::text_preview),
      required("textTruncated", &R::text_truncated),
      required("decoding", &R::decoding),
      required("location", &R::location),
      required("paintIntent", &R::paint_intent),
      required("metricPageRelation", &R::metric_page_relation),
      optional("origin", &R::origin),
      absent_at_array_end(optional("editableUnitId", &R::editable_unit_id)),
      required("readOnly", &R::read_only));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorSourceInventory> {
  using R = wendle::types::EditorSourceInventory;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSourceInventory", UnknownKeys::ignore,
      required("revision", &R::revision),
      required("total", &R::total),
      required("items", &R::items),
      optional("nextOffset", &R::next_offset));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(
    const wendle::types::EditorSourceInventory&);
