// An operand of a content operator as the page reading takes it: a number, a name, a string or an
// array of operands, or some other object whose value no reader of the page's text looks at. Its
// readers are named as those of qpdf's object handle, which it stands in for, so that a walker of
// the content reads either alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wendle::standin {

class ContentOperand {
 public:
  enum class Kind { other, number, name, string, array };

  ContentOperand() = default;
  static ContentOperand number(double value) {
    ContentOperand out(Kind::number);
    out.number_ = value;
    return out;
  }
  static ContentOperand name(std::string value) { return {Kind::name, std::move(value)}; }
  static ContentOperand string(std::string value) { return {Kind::string, std::move(value)}; }
  static ContentOperand array(std::vector<ContentOperand> items) {
    ContentOperand out(Kind::array);
    out.items_ = std::move(items);
    return out;
  }

  bool isNumber() const { return kind_ == Kind::number; }
  // 0 for an operand that is no number, as qpdf answers.
  double getNumericValue() const { return number_; }
  bool isName() const { return kind_ == Kind::name; }
  const std::string& getName() const { return text_; }
  bool isString() const { return kind_ == Kind::string; }
  const std::string& getStringValue() const { return text_; }
  bool isArray() const { return kind_ == Kind::array; }
  const std::vector<ContentOperand>& getArrayAsVector() const { return items_; }

 private:
  explicit ContentOperand(Kind kind) : kind_(kind) {}
  ContentOperand(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_ = Kind::other;
  double number_ = 0;
  std::string text_;
  std::vector<ContentOperand> items_;
};

}  // namespace wendle::standin
