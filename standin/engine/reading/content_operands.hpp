// The operands of the content operator being read, and what walkers read of them. `Operand` is
// qpdf's object handle or the engine's own `ContentOperand`, which answer the same readers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wendle::standin {

template <typename Operand>
class ContentOperands {
 public:
  virtual ~ContentOperands() = default;

 protected:
  // Takes operator `op`, its operands in operands_.
  virtual void take(const std::string& op) = 0;

  // The operand `from_end` places from the last (1 the last), as a number; 0 when it is not one.
  // qpdf's object handles are shared references whose readers are not const.
  double number(std::size_t from_end) {
    auto& operand = operands_[operands_.size() - from_end];
    return operand.isNumber() ? operand.getNumericValue() : 0;
  }
  // Whether the last `count` operands are numbers.
  bool has_numbers(std::size_t count) {
    if (operands_.size() < count) return false;
    for (std::size_t i = operands_.size() - count; i < operands_.size(); ++i) {
      if (!operands_[i].isNumber()) return false;
    }
    return true;
  }
  // The operands that are numbers, in order.
  std::vector<double> numbers() {
    std::vector<double> values;
    for (auto& operand : operands_) {
      if (operand.isNumber()) values.push_back(operand.getNumericValue());
    }
    return values;
  }
  // The last operand when it is a name.
  std::optional<std::string> last_name() {
    if (operands_.empty() || !operands_.back().isName()) return std::nullopt;
    return operands_.back().getName();
  }

  std::vector<Operand> operands_;
};

}  // namespace wendle::standin
