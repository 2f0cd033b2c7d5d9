// Reads a page's content as qpdf's parser hands it over: operands first, then the operator that
// takes them; each operator reaches take() with its operands in operands_.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace wendle::standin {

class ContentOperatorWalker : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle object) final {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    take(object.getOperatorValue());
    operands_.clear();
  }
  void handleEOF() override {}

 protected:
  virtual void take(const std::string& op) = 0;

  std::vector<QPDFObjectHandle> operands_;
};

}  // namespace wendle::standin
