// A walk of a page's content that keeps the state its drawing depends on: the graphics state
// that q saves and Q restores (the current transformation among whatever else `State` holds, its
// text state too), and the text and line matrices of the text object being read. Walkers that
// read where things are drawn derive from it and take the operators they read themselves. `Walker`
// reads the content: with qpdf's parser (`ContentOperatorWalker`) or with the engine's own reader
// (`ContentOperandWalker`).
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "standin/engine/reading/content_matrix.hpp"
#include "standin/engine/reading/content_operator_walker.hpp"
#include "standin/engine/reading/text_state.hpp"

namespace wendle::standin {

template <typename State, typename Walker = ContentOperatorWalker>
class ContentWalker : public Walker {
  static_assert(std::is_base_of_v<TextState, State>, "the state holds the text state");

 public:
  // `walker` are the arguments of the walker that reads the content, if it takes any.
  template <typename... WalkerArguments>
  explicit ContentWalker(State state = {}, WalkerArguments&&... walker)
      : Walker(std::forward<WalkerArguments>(walker)...), state_(std::move(state)) {}

 protected:
  // Takes q, Q and cm; false for any other operator, or a cm whose operands are not six numbers.
  bool take_graphics_state(const std::string& op) {
    if (op == "q") {
      saved_.push_back(state_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && this->has_numbers(6)) {
      state_.ctm = last_matrix().times(state_.ctm);
    } else {
      return false;
    }
    return true;
  }

  // A BT starts the text and line matrices anew.
  void begin_text() { text_matrix_ = line_matrix_ = Matrix{}; }

  // Takes Td, TD, Tm and T*; false for any other operator, or one whose operands are not the
  // numbers it takes.
  bool take_text_position(const std::string& op) {
    if (op == "Td" && this->has_numbers(2)) {
      move_line(this->number(2), this->number(1));
    } else if (op == "TD" && this->has_numbers(2)) {
      state_.leading = -this->number(1);
      move_line(this->number(2), this->number(1));
    } else if (op == "Tm" && this->has_numbers(6)) {
      text_matrix_ = line_matrix_ = last_matrix();
    } else if (op == "T*") {
      move_line(0, -state_.leading);
    } else {
      return false;
    }
    return true;
  }

  // What ' and " do before they show their string: " sets the word and character spacing, both
  // move to the next line. True when a " set the spacing.
  bool take_show_spacing(const std::string& op) {
    bool spaced = false;
    auto& operands = this->operands_;
    if (op == "\"" && operands.size() >= 3 && operand_is_number(operands[operands.size() - 3]) &&
        operand_is_number(operands[operands.size() - 2])) {
      state_.word_spacing = this->number(3);
      state_.char_spacing = this->number(2);
      spaced = true;
    }
    if (op == "'" || op == "\"") move_line(0, -state_.leading);
    return spaced;
  }

  void move_line(double x, double y) {
    line_matrix_ = translation(x, y).times(line_matrix_);
    text_matrix_ = line_matrix_;
  }

  State state_;
  std::vector<State> saved_;
  Matrix text_matrix_;
  Matrix line_matrix_;

 private:
  Matrix last_matrix() {
    return Matrix{this->number(6), this->number(5), this->number(4),
                  this->number(3), this->number(2), this->number(1)};
  }
};

}  // namespace wendle::standin
