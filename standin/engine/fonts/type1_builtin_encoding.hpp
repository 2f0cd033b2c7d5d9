// The built-in encoding of an embedded Type 1 font program: the glyph name of each code as the
// program's clear-text part declares it ("dup 65 /A put"), or Standard when it names
// StandardEncoding. A font without an /Encoding of its own (every Computer Modern font a TeX
// document embeds) draws by it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin {

using GlyphNames = std::array<std::string, 256>;

// The encoding of the program text `program` (the font file stream's bytes); none when the
// program declares none the engine reads, or names StandardEncoding (the caller knows that one).
std::optional<GlyphNames> type1_builtin_encoding(std::string_view program);

}  // namespace wendle::standin
