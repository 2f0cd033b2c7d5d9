// Reads the content of a page or of a form XObject it draws with the engine's own reader (see
// `plain_content_reader.hpp`), or with qpdf's parser where that reader leaves a content to it:
// operands first, then the operator that takes them; each operator reaches take() with its
// operands in operands_, as `ContentOperand`s either way.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <string>

#include "standin/engine/reading/content_operand.hpp"
#include "standin/engine/reading/content_operands.hpp"
#include "standin/engine/reading/plain_content_reader.hpp"

namespace wendle::standin {

// Thrown by a walk with the engine's own reader where it leaves a content to qpdf: what came
// before has been taken already, so the caller walks the whole page again with qpdf's parser. No
// std::exception, so that what catches those (a form whose content qpdf cannot decode draws
// nothing) lets it through.
struct ContentLeftToQpdf {};

class ContentOperandWalker : public ContentOperands<ContentOperand>, private PlainContentSink {
 public:
  enum class Reader { own, qpdf };

 protected:
  explicit ContentOperandWalker(Reader reader) : reader_(reader) {}

  // Reads a page's content (its /Contents), as qpdf's page helper reads it, or a form XObject's
  // (its own stream's). Throws what qpdf throws for a content it cannot decode.
  enum class ContentOf { page, form };
  void read_content(QPDFObjectHandle object, ContentOf content);

 private:
  void operand(ContentOperand operand) override { operands_.push_back(std::move(operand)); }
  void op(const std::string& name) override {
    take(name);
    operands_.clear();
  }

  Reader reader_;
};

}  // namespace wendle::standin
