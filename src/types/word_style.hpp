// The receipt of a Word style reference imported into a session, as the conversion-styles route
// answers it and editor_word_style returns it. Its id is what a later Word request names as its
// styleId; it is valid in its own session only.
#pragma once

#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct WordStyle {
  std::string style_id;
  std::string status;  // "ready"

  friend bool operator==(const WordStyle&, const WordStyle&) = default;
};

// A whole reply body: one value, white space around it only; unknown keys are skipped.
[[nodiscard]] base::JsonResult<WordStyle> parse_word_style(std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::WordStyle> {
  using R = wendle::types::WordStyle;
  // clang-format off
  static constexpr auto spec = record<R>("WordStyle", UnknownKeys::ignore,
      required("styleId", &R::style_id),
      required("status", &R::status));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(const wendle::types::WordStyle&);
