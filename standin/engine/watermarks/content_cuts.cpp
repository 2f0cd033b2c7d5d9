#include "standin/engine/watermarks/content_cuts.hpp"

#include <algorithm>

namespace wendle::standin {

std::string cut_content(std::string_view content, std::vector<ContentCut> cuts) {
  std::ranges::sort(cuts, {}, &ContentCut::begin);
  std::string out;
  out.reserve(content.size());
  std::size_t at = 0;
  for (const ContentCut& cut : cuts) {
    if (cut.begin < at || cut.end < cut.begin || cut.end > content.size()) continue;
    out.append(content.substr(at, cut.begin - at));
    // Spaces keep the operators on either side apart from what replaces the cut.
    out += ' ';
    out += cut.replacement;
    out += ' ';
    at = cut.end;
  }
  out.append(content.substr(at));
  return out;
}

}  // namespace wendle::standin
