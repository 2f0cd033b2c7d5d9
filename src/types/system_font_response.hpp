// The installed system fonts the sidecar offers for import.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorSystemFontCandidate {
  std::string font_id;  // usable for writing only after the font is imported
  std::string family;
  std::string display_name;
  std::vector<std::string> aliases;
  bool cjk_preferred = false;
  std::string category;  // "song", "hei", "kai", "fang_song", "other"; any text is accepted
};

struct SystemFontResponse {
  std::vector<EditorSystemFontCandidate> fonts;
};

[[nodiscard]] base::JsonResult<SystemFontResponse> parse_system_font_response(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorSystemFontCandidate> {
  using R = wendle::types::EditorSystemFontCandidate;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSystemFontCandidate", UnknownKeys::ignore,
                                         required("fontId", &R::font_id),
                                         required("family", &R::family),
                                         required("displayName", &R::display_name),
                                         required("aliases", &R::aliases),
                                         required("cjkPreferred", &R::cjk_preferred),
                                         required("category", &R::category));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::SystemFontResponse> {
  using R = wendle::types::SystemFontResponse;
  static constexpr auto spec =
      record<R>("SystemFontResponse", UnknownKeys::ignore, required("fonts", &R::fonts));
};
