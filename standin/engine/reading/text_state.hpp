// The text state of a content stream (the font and its size, spacing, scale, leading, rise and
// render mode) and the operators that set it, shared by every walker that reads where text goes.
#pragma once

#include <string>
#include <vector>

#include "standin/engine/reading/content_operands.hpp"

namespace wendle::standin {

struct TextState {
  std::string font;  // the resource name, as "/F1"
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double leading = 0;
  double rise = 0;
  int render = 0;

  // Takes a text state operator (Tf, Tc, Tw, Tz, TL, Ts, Tr) with its operands; false for any
  // other operator, or one whose operands are not what it takes (the state then stays).
  // `Operand` is qpdf's object handle or the engine's own `ContentOperand`.
  template <typename Operand>
  bool take(const std::string& op, std::vector<Operand>& operands) {
    if (op == "Tf") {
      if (operands.size() < 2 || !operand_is_name(operands[operands.size() - 2])) return false;
      font = operand_name(operands[operands.size() - 2]);
      font_size = last_number(operands);
      return true;
    }
    double* set = op == "Tc"   ? &char_spacing
                  : op == "Tw" ? &word_spacing
                  : op == "Tz" ? &horizontal_scale
                  : op == "TL" ? &leading
                  : op == "Ts" ? &rise
                               : nullptr;
    if (!set && op != "Tr") return false;
    if (operands.empty() || !operand_is_number(operands.back())) return false;
    const double value = operand_number(operands.back());
    if (op == "Tr") {
      render = static_cast<int>(value);
    } else {
      *set = op == "Tz" ? value / 100 : value;
    }
    return true;
  }

  // How far a glyph `width` thousandths of an em wide moves the text position along the line;
  // a word space (a single-byte code 32) moves by the word spacing too.
  double advance(double width, bool word_space) const {
    return (width / 1000 * font_size + char_spacing + (word_space ? word_spacing : 0)) *
           horizontal_scale;
  }
  // How far a TJ adjustment of `gap` thousandths of an em moves the text position back.
  double adjustment(double gap) const { return gap / 1000 * font_size * horizontal_scale; }

 private:
  template <typename Operand>
  static double last_number(std::vector<Operand>& operands) {
    return operand_is_number(operands.back()) ? operand_number(operands.back()) : 0;
  }
};

}  // namespace wendle::standin
