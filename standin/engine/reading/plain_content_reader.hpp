// The engine's own reading of a content stream's bytes, for the content most pages hold: numbers,
// names, strings, arrays and dictionaries of them, and operators, read as qpdf's content parser
// reads them, without an object handle for every operand (which takes qpdf most of its reading of
// a page). Whatever qpdf reads with a warning or a repair (a token it finds bad, a brace, a close
// that closes nothing, an unended string, array or dictionary, a comment at the very end), an
// inline image (whose end qpdf finds by looking ahead), a name with a # escape, a short octal
// escape in a string and an integer a long long cannot hold are left to qpdf: the reading stops
// there and says so, and the caller reads the content again with qpdf from its start.
#pragma once

#include <string>
#include <string_view>

#include "standin/engine/reading/content_operand.hpp"

namespace wendle::standin {

class PlainContentSink {
 public:
  virtual ~PlainContentSink() = default;
  virtual void operand(ContentOperand operand) = 0;
  virtual void op(const std::string& name) = 0;
};

// Hands the operands and operators of `content` to `sink` in order; false where it stopped
// before the end, leaving the content to qpdf.
bool read_plain_content(std::string_view content, PlainContentSink& sink);

}  // namespace wendle::standin
