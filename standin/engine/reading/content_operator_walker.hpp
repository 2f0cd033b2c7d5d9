// Reads a page's content as qpdf's parser hands it over: operands first, then the operator that
// takes them; each operator reaches take() with its operands in operands_ and its place in the
// content in span().
#pragma once

#include <cstddef>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <utility>
#include <vector>

namespace wendle::standin {

// Where an operator stands in the content it is read from: its operands begin at `begin`, the
// operator itself at `at`, and it ends before `end`.
struct ContentSpan {
  std::size_t begin = 0;
  std::size_t at = 0;
  std::size_t end = 0;
};

class ContentOperatorWalker : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle object, size_t offset, size_t length) final {
    if (!object.isOperator()) {
      if (operands_.empty()) span_.begin = offset;
      operands_.push_back(std::move(object));
      return;
    }
    if (operands_.empty()) span_.begin = offset;
    span_.at = offset;
    span_.end = offset + length;
    take(object.getOperatorValue());
    operands_.clear();
  }
  void handleEOF() override {}

 protected:
  virtual void take(const std::string& op) = 0;

  const ContentSpan& span() const { return span_; }

  // The operand `from_end` places from the last (1 the last), as a number; 0 when it is not one.
  // qpdf's object handles are shared references whose readers are not const.
  double number(std::size_t from_end) {
    auto operand = operands_[operands_.size() - from_end];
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

  std::vector<QPDFObjectHandle> operands_;

 private:
  ContentSpan span_;
};

}  // namespace wendle::standin
