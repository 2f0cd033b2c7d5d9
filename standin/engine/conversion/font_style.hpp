// What a PDF font's name says of the face a Word document should name: its family, whether it is
// bold or slanted, and whether text is written in an East Asian script (which Word sets in the
// run's w:eastAsia font).
#pragma once

#include <string>
#include <string_view>

#include "standin/engine/fonts/embedded_program.hpp"

namespace wendle::standin {

struct FontStyle {
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The style of the base font `name` (without a subset prefix), e.g. "CMBX12" or "Arial,Bold",
// whose embedded program says `program` of itself (null when it is not known). A face that has a
// metric clone among the faces every word processor knows is named by that face, TeX's by the
// Latin Modern family, another by its program's own family; the PostScript name's family part
// serves only where nothing better is known. Weight and slant go to `bold` and `italic`, never
// into the family.
FontStyle font_style_of(std::string_view name, const ProgramFamily* program = nullptr);

// The language tag of the East Asian script `text` is written in ("zh-CN", "ja-JP", "ko-KR"),
// empty when it holds no such character.
std::string east_asian_language(std::string_view text);

}  // namespace wendle::standin
