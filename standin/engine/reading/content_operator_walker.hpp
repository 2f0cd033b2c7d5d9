// Reads a page's content as qpdf's parser hands it over: operands first, then the operator that
// takes them; each operator reaches take() with its operands in operands_ and its place in the
// content in span().
#pragma once

#include <cstddef>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <utility>

#include "standin/engine/reading/content_operands.hpp"

namespace wendle::standin {

// Where an operator stands in the content it is read from: its operands begin at `begin`, the
// operator itself at `at`, and it ends before `end`.
struct ContentSpan {
  std::size_t begin = 0;
  std::size_t at = 0;
  std::size_t end = 0;
};

class ContentOperatorWalker : public QPDFObjectHandle::ParserCallbacks,
                              public ContentOperands<QPDFObjectHandle> {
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
  const ContentSpan& span() const { return span_; }

 private:
  ContentSpan span_;
};

}  // namespace wendle::standin
