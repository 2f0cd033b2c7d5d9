// The charset of a CID-keyed CFF font program: the CID of each glyph. A PDF composite font over
// such a program names its glyphs by CID (the charset maps them to glyphs), not by glyph id, so
// the codes the engine writes for a glyph are its CID.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wendle::standin {

// The CID of every glyph of the 'CFF ' table `cff`, indexed by glyph id; none when its first font
// is not CID-keyed (its glyphs are named) or the table cannot be read.
std::optional<std::vector<std::uint16_t>> cff_glyph_cids(std::string_view cff);

}  // namespace wendle::standin
