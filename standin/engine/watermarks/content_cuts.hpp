// The drawing operations of a page's content that a removal takes out, as byte ranges of the
// page's content: its content streams joined as qpdf joins them to parse them, so that the
// offsets its parser reports while the analysis reads the page name the same bytes when the
// removal cuts them from the same revision.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::standin {

struct ContentCut {
  std::size_t begin = 0;
  std::size_t end = 0;
  // What stands in the range's place: nothing, or the operators that keep the state the cut
  // operators changed (a text position, a clipping path) without drawing.
  std::string replacement;
};

// `content` with every cut made; a cut that overlaps an earlier one or reaches past the end is
// left out.
std::string cut_content(std::string_view content, std::vector<ContentCut> cuts);

}  // namespace wendle::standin
