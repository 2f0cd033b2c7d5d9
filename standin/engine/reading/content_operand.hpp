// An operand of a content operator as the page reading takes it: a number, a name, a string or an
// array of operands, or some other object whose value no reader of the page's text looks at. It
// stands in for qpdf's object handle (see `content_operands.hpp` for the readers both answer).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wendle::standin {

class ContentOperand {
 public:
  enum class Kind { other, number, name, string, array };

  ContentOperand() = default;
  static ContentOperand of_number(double value) {
    ContentOperand out(Kind::number);
    out.number_ = value;
    return out;
  }
  static ContentOperand of_name(std::string value) { return {Kind::name, std::move(value)}; }
  static ContentOperand of_string(std::string value) { return {Kind::string, std::move(value)}; }
  static ContentOperand of_array(std::vector<ContentOperand> items) {
    ContentOperand out(Kind::array);
    out.items_ = std::move(items);
    return out;
  }

  bool is_number() const { return kind_ == Kind::number; }
  // 0 for an operand that is no number, as qpdf answers.
  double number() const { return number_; }
  bool is_name() const { return kind_ == Kind::name; }
  const std::string& name() const { return text_; }
  bool is_string() const { return kind_ == Kind::string; }
  const std::string& string() const { return text_; }
  bool is_array() const { return kind_ == Kind::array; }
  const std::vector<ContentOperand>& items() const { return items_; }

 private:
  explicit ContentOperand(Kind kind) : kind_(kind) {}
  ContentOperand(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_ = Kind::other;
  double number_ = 0;
  std::string text_;
  std::vector<ContentOperand> items_;
};

}  // namespace wendle::standin
