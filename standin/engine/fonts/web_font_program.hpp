// The embedded font programs a web view can load as fonts of their own, so that the front end
// can draw text being edited in the document's own font: TrueType (/FontFile2) and OpenType
// (/FontFile3 of subtype /OpenType). Type 1 programs and bare CFF ones are not among them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QPDFObjectHandle;

namespace wendle::standin {

// The object of an embedded program's stream.
struct FontProgramRef {
  int object = 0;
  int generation = 0;
  bool operator==(const FontProgramRef&) const = default;
};

// The loadable program of the font descriptor `descriptor`; none when it embeds none, embeds one
// a web view cannot load, or holds it as a direct object (which no id can name).
std::optional<FontProgramRef> web_font_program(QPDFObjectHandle descriptor);

// The decoded bytes of the loadable program `program` of the PDF `pdf`; none when the object is
// not such a program (any other stream of the document is not handed out) or cannot be read.
std::optional<std::string> web_font_program_bytes(std::string_view pdf, FontProgramRef program);

}  // namespace wendle::standin
