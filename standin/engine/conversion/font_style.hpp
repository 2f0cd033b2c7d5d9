// What a PDF font's name says of the face a Word document should name: its family, whether it is
// bold or slanted, and whether text is written in an East Asian script (which Word sets in the
// run's w:eastAsia font).
#pragma once

#include <string>
#include <string_view>

namespace wendle::standin {

struct FontStyle {
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The style of the base font `name` (without a subset prefix), e.g. "CMBX12" or "Arial,Bold".
FontStyle font_style_of(std::string_view name);

// The language tag of the East Asian script `text` is written in ("zh-CN", "ja-JP", "ko-KR"),
// empty when it holds no such character.
std::string east_asian_language(std::string_view text);

}  // namespace wendle::standin
