// One text source of a page, read in slices of its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorSourceDetail {
  std::string revision;  // of the page's source model, not an artifact revision
  std::string source_id;
  std::optional<std::string> text;  // the slice that begins at `offset`
  std::optional<std::uint64_t> text_length;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> next_offset;  // none: no further slice (not offset 0)
  std::optional<base::Point> origin;         // baseline origin, unrotated page coordinates
  std::optional<base::Point> locate_point;
  bool read_only = false;
};

[[nodiscard]] base::JsonResult<EditorSourceDetail> parse_editor_source_detail(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorSourceDetail> {
  using R = wendle::types::EditorSourceDetail;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSourceDetail", UnknownKeys::ignore,
                                         required("revision", &R::revision),
                                         required("sourceId", &R::source_id),
                                         optional("text", &R::text),
                                         optional("textLength", &R::text_length),
                                         required("offset", &R::offset),
                                         optional("nextOffset", &R::next_offset),
                                         optional("origin", &R::origin),
                                         optional("locatePoint", &R::locate_point),
                                         required("readOnly", &R::read_only));
  // clang-format on
};
