// A small writer of the XML parts of a Word package: elements opened and closed in order, their
// attributes and text escaped. Text that XML 1.0 cannot hold (control characters, bytes that are
// no UTF-8) is left out, so that every part a reader opens is well formed whatever a PDF's text
// decodes to.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendle::standin {

using XmlAttributes = std::vector<std::pair<std::string_view, std::string>>;

class XmlWriter {
 public:
  // Starts the part with its XML declaration.
  XmlWriter();

  XmlWriter& open(std::string_view tag, const XmlAttributes& attributes = {});
  // An element without content.
  XmlWriter& leaf(std::string_view tag, const XmlAttributes& attributes = {});
  XmlWriter& text(std::string_view text);
  // Closes the element opened last.
  XmlWriter& close();
  // Text already written as XML, such as a part read from another package.
  XmlWriter& raw(std::string_view xml);

  // The part; every element still open is closed first.
  std::string take();

 private:
  void start_tag(std::string_view tag, const XmlAttributes& attributes);

  std::string out_;
  std::vector<std::string> open_;
};

// `text` as XML character data or attribute value: escaped, with what XML cannot hold left out.
std::string xml_escaped(std::string_view text);

}  // namespace wendle::standin
