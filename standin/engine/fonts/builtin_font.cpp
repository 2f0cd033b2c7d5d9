#include "standin/engine/fonts/builtin_font.hpp"

#include <string>

namespace wendle::standin {

SharedContent builtin_font_content() {
  // An OpenType header's tag and a recognisable filler, long enough to come as several pieces
  // when a test reads it with small ranges.
  static const SharedContent content = [] {
    std::string bytes = "OTTO";
    for (int line = 0; line < 64; ++line) bytes += "stand-in built-in font noto-sans-cjk-sc\n";
    return stored_content(std::move(bytes));
  }();
  return content;
}

}  // namespace wendle::standin
