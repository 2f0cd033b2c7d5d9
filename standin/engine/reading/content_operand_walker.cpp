#include "standin/engine/reading/content_operand_walker.hpp"

#include <qpdf/Pl_Buffer.hh>
#include <string_view>
#include <utility>
#include <vector>

namespace wendle::standin {
namespace {

ContentOperand operand_of(QPDFObjectHandle object) {
  if (object.isNumber()) return ContentOperand::of_number(object.getNumericValue());
  if (object.isName()) return ContentOperand::of_name(object.getName());
  if (object.isString()) return ContentOperand::of_string(object.getStringValue());
  if (object.isArray()) {
    std::vector<ContentOperand> items;
    for (auto& item : object.getArrayAsVector()) items.push_back(operand_of(item));
    return ContentOperand::of_array(std::move(items));
  }
  return {};
}

// qpdf's parser's objects handed to the walker as its own reader hands them.
class QpdfOperands final : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit QpdfOperands(PlainContentSink& sink) : sink_(sink) {}

  void handleObject(QPDFObjectHandle object, size_t, size_t) override {
    if (object.isOperator()) {
      sink_.op(object.getOperatorValue());
    } else {
      sink_.operand(operand_of(std::move(object)));
    }
  }
  void handleEOF() override {}

 private:
  PlainContentSink& sink_;
};

}  // namespace

void ContentOperandWalker::read_content(QPDFObjectHandle object, ContentOf content) {
  // A page that is a form XObject is read as one, as qpdf's page helper reads it.
  const bool as_form = content == ContentOf::form || object.isFormXObject();
  if (reader_ == Reader::qpdf) {
    QpdfOperands operands(*this);
    if (as_form) {
      object.parseAsContents(&operands);
    } else {
      object.parsePageContents(&operands);
    }
    return;
  }
  // The same bytes as qpdf's parser reads: the streams decoded and joined as it joins them.
  QPDFObjectHandle streams = as_form ? object : object.getKey("/Contents");
  Pl_Buffer buffer("content");
  std::string description;
  streams.pipeContentStreams(&buffer, "content", description);
  const auto bytes = buffer.getBufferSharedPointer();
  const std::string_view text(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
  if (!read_plain_content(text, *this)) throw ContentLeftToQpdf{};
}

}  // namespace wendle::standin
