// The bookmark levels at which a document can be split, as the bookmarks route answers them and as
// editor_bookmark_summary returns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorBookmarkLevel {
  std::uint64_t level = 0;  // depth in the outline (1 = top), not a page number
  std::uint64_t boundary_count = 0;
  std::uint64_t output_count = 0;  // files a split at this level writes

  friend bool operator==(const EditorBookmarkLevel&, const EditorBookmarkLevel&) = default;
};

struct EditorBookmarkSummary {
  std::vector<EditorBookmarkLevel> levels;

  friend bool operator==(const EditorBookmarkSummary&, const EditorBookmarkSummary&) = default;
};

[[nodiscard]] base::JsonResult<EditorBookmarkSummary> parse_editor_bookmark_summary(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorBookmarkLevel> {
  using R = wendle::types::EditorBookmarkLevel;
  // clang-format off
  static constexpr auto spec = record<R>("EditorBookmarkLevel", UnknownKeys::ignore,
      required<SizeCodec>("level", &R::level),
      required<SizeCodec>("boundaryCount", &R::boundary_count),
      required<SizeCodec>("outputCount", &R::output_count));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorBookmarkSummary> {
  using R = wendle::types::EditorBookmarkSummary;
  static constexpr auto spec =
      record<R>("EditorBookmarkSummary", UnknownKeys::ignore, required("levels", &R::levels));
};

extern template std::string wendle::base::encode_to_text(
    const wendle::types::EditorBookmarkSummary&);
