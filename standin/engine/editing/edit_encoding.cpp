#include "standin/engine/editing/edit_encoding.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "standin/engine/fonts/fallback_fonts.hpp"
#include "standin/engine/reading/logical_order.hpp"

namespace wendle::standin {
namespace {

class Encoder {
 public:
  Encoder(const TextUnit& unit, std::u32string_view text, std::vector<FontSwitch>& fonts,
          std::optional<std::size_t> chosen)
      : unit_(unit),
        read_text_(base::utf8_code_points(unit.text)),
        text_(text),
        fonts_(fonts),
        chosen_(chosen),
        old_spaces_(space_forms(unit, read_text_, text)) {}

  std::expected<ShowText, char32_t> run() {
    for (std::size_t at = 0; at < text_.size();) {
      const std::size_t used = next(at);
      if (used == 0) return std::unexpected(text_[at]);
      at += used;
    }
    return std::move(show_);
  }

 private:
  // Writes the character (or the ligature) at `at`; how many characters that took, 0 when no font
  // at hand shows it.
  std::size_t next(std::size_t at) {
    const char32_t c = text_[at];
    // A space the unit drew as a gap between strings is written as that gap again: a text state's
    // word spacing widens a space character, not a gap, so a line spread by it (as groff writes a
    // man page's header) keeps its width only when each space keeps its form.
    const bool old_gap =
        c == U' ' && spaces_seen_ < old_spaces_.size() && old_spaces_[spaces_seen_];
    if (c == U' ') ++spaces_seen_;
    if (old_gap && !chosen_ && (show_.pieces.empty() || !show_.pieces.back().font)) {
      piece(std::nullopt).strings.emplace_back();
      return 1;
    }
    // A space stays in the font of the piece it falls in when that font has one.
    if (c == U' ' && !show_.pieces.empty() && show_.pieces.back().font &&
        write_glyph(*show_.pieces.back().font, c)) {
      return 1;
    }
    // Text in a font the update names is that font's, or refused.
    if (chosen_ && write_glyph(*chosen_, c)) return 1;
    if (chosen_ && c != U' ') return 0;
    if (!chosen_ && unit_.font) {
      if (auto code = unit_.font->code_at(text_, at)) {
        piece(std::nullopt).strings.back() += code->bytes;
        return code->length;
      }
      // A character the unit already shows reads from the code it was drawn with, whatever the
      // font's mapping leaves unsaid (a glyph name no list knows, a collection without a map).
      if (const FontCode* code = read_code(c)) {
        std::string& strings = piece(std::nullopt).strings.back();
        for (std::size_t i = code->length; i-- > 0;)
          strings.push_back(static_cast<char>((code->code >> (8 * i)) & 0xFF));
        return 1;
      }
    }
    if (c == U' ') {
      if (show_.pieces.empty()) piece(chosen_);
      show_.pieces.back().strings.emplace_back();
      return 1;
    }
    for (std::size_t font = 0; font < fonts_.size(); ++font) {
      if (write_glyph(font, c)) return 1;
    }
    auto fallback = fallback_font(std::u32string(1, c), look(),
                                  unit_.font ? std::string_view(unit_.font->name()) : "");
    if (!fallback) return 0;
    fonts_.push_back(FontSwitch{fallback->asset_id, fallback->font, {}, 1});
    return write_glyph(fonts_.size() - 1, c) ? 1 : 0;
  }

  // The code the unit's text was read from for `c`; none when it shows no such character. A
  // combining mark is not taken: an accent drawn as a glyph of its own (as TeX draws them) reads
  // as one by where it is placed over its letter, which a rewritten run does not keep.
  const FontCode* read_code(char32_t c) const {
    if (c >= 0x0300 && c <= 0x036F) return nullptr;
    const std::size_t count = std::min(read_text_.size(), unit_.character_codes.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (read_text_[i] == c && unit_.character_codes[i].length > 0)
        return &unit_.character_codes[i];
    }
    return nullptr;
  }

  // For each space of the unit's text in drawn order, whether it was drawn as a gap between
  // strings (no code of the font's); none when the new text has another number of spaces, so that
  // no space takes the form of one it does not stand for, or when the unit reads in another order
  // than it is drawn.
  static std::vector<bool> space_forms(const TextUnit& unit, const std::u32string& read,
                                       std::u32string_view text) {
    if (read.size() != unit.character_codes.size() || in_drawn_order(read) != read) return {};
    std::vector<bool> gaps;
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (read[i] == U' ') gaps.push_back(unit.character_codes[i].length == 0);
    }
    if (std::ranges::count(text, U' ') != static_cast<std::ptrdiff_t>(gaps.size())) return {};
    return gaps;
  }

  // The look an installed font is matched to: the unit's font's.
  FontLook look() const { return unit_.font ? unit_.font->look() : FontLook{}; }

  // Writes `c` in the font switch `font` when it has a glyph for it.
  bool write_glyph(std::size_t font, char32_t c) {
    FontSwitch& chosen = fonts_[font];
    const auto glyph = chosen.font->glyph_of(c);
    if (!glyph) return false;
    const std::uint16_t code = chosen.font->code(*glyph);
    std::string& strings = piece(font).strings.back();
    strings.push_back(static_cast<char>(code >> 8));
    strings.push_back(static_cast<char>(code & 0xFF));
    chosen.used[*glyph] = std::u32string(1, c);
    return true;
  }

  // The piece in `font` that the next code goes to: the last one when it is in that font.
  ShowPiece& piece(std::optional<std::size_t> font) {
    if (show_.pieces.empty() || show_.pieces.back().font != font)
      show_.pieces.push_back(ShowPiece{{std::string()}, font});
    return show_.pieces.back();
  }

  const TextUnit& unit_;
  const std::u32string read_text_;
  std::u32string_view text_;
  std::vector<FontSwitch>& fonts_;
  std::optional<std::size_t> chosen_;
  const std::vector<bool> old_spaces_;
  std::size_t spaces_seen_ = 0;
  // A space the font draws no glyph for is the gap the unit's own words leave.
  ShowText show_{{}, unit_.word_gap > 0 ? unit_.word_gap : kSpaceGap};
};

}  // namespace

std::expected<ShowText, char32_t> encode_edit(const TextUnit& unit, std::u32string_view text,
                                              std::vector<FontSwitch>& fonts,
                                              std::optional<std::size_t> chosen) {
  return Encoder(unit, text, fonts, chosen).run();
}

}  // namespace wendle::standin
