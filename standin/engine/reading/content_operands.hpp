// The operands of the content operator being read, and what walkers read of them. `Operand` is
// qpdf's object handle or the engine's own `ContentOperand`, which the readers below read alike.
#pragma once

#include <cstddef>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "standin/engine/reading/content_operand.hpp"

namespace wendle::standin {

// qpdf's object handles are shared references whose readers are not const.
inline bool operand_is_number(QPDFObjectHandle& operand) { return operand.isNumber(); }
inline double operand_number(QPDFObjectHandle& operand) { return operand.getNumericValue(); }
inline bool operand_is_name(QPDFObjectHandle& operand) { return operand.isName(); }
inline std::string operand_name(QPDFObjectHandle& operand) { return operand.getName(); }

inline bool operand_is_number(const ContentOperand& operand) { return operand.is_number(); }
inline double operand_number(const ContentOperand& operand) { return operand.number(); }
inline bool operand_is_name(const ContentOperand& operand) { return operand.is_name(); }
inline const std::string& operand_name(const ContentOperand& operand) { return operand.name(); }

template <typename Operand>
class ContentOperands {
 public:
  virtual ~ContentOperands() = default;

 protected:
  // Takes operator `op`, its operands in operands_.
  virtual void take(const std::string& op) = 0;

  // The operand `from_end` places from the last (1 the last), as a number; 0 when it is not one.
  double number(std::size_t from_end) {
    auto& operand = operands_[operands_.size() - from_end];
    return operand_is_number(operand) ? operand_number(operand) : 0;
  }
  // Whether the last `count` operands are numbers.
  bool has_numbers(std::size_t count) {
    if (operands_.size() < count) return false;
    for (std::size_t i = operands_.size() - count; i < operands_.size(); ++i) {
      if (!operand_is_number(operands_[i])) return false;
    }
    return true;
  }
  // The operands that are numbers, in order.
  std::vector<double> numbers() {
    std::vector<double> values;
    for (auto& operand : operands_) {
      if (operand_is_number(operand)) values.push_back(operand_number(operand));
    }
    return values;
  }
  // The last operand when it is a name.
  std::optional<std::string> last_name() {
    if (operands_.empty() || !operand_is_name(operands_.back())) return std::nullopt;
    return operand_name(operands_.back());
  }

  std::vector<Operand> operands_;
};

}  // namespace wendle::standin
