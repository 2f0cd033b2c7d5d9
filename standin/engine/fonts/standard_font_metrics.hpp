// Glyph widths of the standard fonts for text that names one without giving /Widths: a compact
// table of the printable ASCII characters for the Helvetica, Times and Courier families (their
// bold and italic faces measured as the regular one), in thousandths of an em.
#pragma once

#include <optional>
#include <string_view>

namespace wendle::standin {

// The width of `character` in the standard font family that `base_font` names (Helvetica and
// Arial, Times, Courier; a subset prefix "ABCDEF+" is ignored); none for another font or a
// character outside the table.
std::optional<double> standard_glyph_width(std::string_view base_font, char32_t character);

}  // namespace wendle::standin
