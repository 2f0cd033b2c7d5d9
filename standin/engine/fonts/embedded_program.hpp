// The font program a simple font embeds (its descriptor's /FontFile, /FontFile2 or /FontFile3),
// read with FreeType as readers draw it: the names of the glyphs it holds, and its own encoding,
// which a font without an /Encoding of its own (or with /Differences over no base) draws by: a
// Type 1 or CFF program's built-in encoding, or a TrueType program's symbolic or Macintosh cmap
// with its glyphs' names from the 'post' table. A subset holds only the glyphs it was cut to,
// so its names say which characters can be written in it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace wendle::standin {

using GlyphNames = std::array<std::string, 256>;

struct EmbeddedProgram {
  // The glyph name of each code by the program's own encoding (empty where it draws no glyph or
  // the glyph has no name); none when the program has no encoding of its own.
  std::optional<GlyphNames> builtin;
  // The names of its glyphs, .notdef aside; empty when its glyphs have no names.
  std::unordered_set<std::string> glyph_names;
  // The characters its Unicode cmap draws (for a Type 1 or CFF program, the one FreeType derives
  // from its glyph names).
  std::unordered_set<char32_t> characters;
  // TrueType outlines (whose glyphs a simple font reaches through a cmap, not by name).
  bool truetype = false;
};

// The program of `bytes`; none when FreeType cannot read it.
std::optional<EmbeddedProgram> read_embedded_program(std::string_view bytes);

// What a font program says of its face: its family name (a TrueType or OpenType program's 'name'
// table's, a Type 1 or CFF program's FamilyName) and whether it declares itself bold or slanted.
struct ProgramFamily {
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The family of the program of `bytes`; none when FreeType cannot read it or it names no family
// of its own (FreeType then gives its PostScript name, which may carry a subset prefix, or the
// program gives only a style as its family).
std::optional<ProgramFamily> read_program_family(std::string_view bytes);

}  // namespace wendle::standin
