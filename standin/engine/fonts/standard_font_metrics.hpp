// Glyph widths of the standard fonts for text that names one without giving /Widths: Helvetica
// (and Arial), Times and Courier in their regular, bold, italic and bold italic faces, measured
// with FreeType on the metric-compatible URW fonts that Debian's fonts-urw-base35 ships (the
// fonts Ghostscript and poppler draw them with), in thousandths of an em.
#pragma once

#include <optional>
#include <string_view>

namespace wendle::standin {

// The width of `character` in the standard font that `base_font` names (a subset prefix
// "ABCDEF+" is ignored); none for another font, a character the face lacks, or a system without
// the URW fonts.
std::optional<double> standard_glyph_width(std::string_view base_font, char32_t character);

}  // namespace wendle::standin
