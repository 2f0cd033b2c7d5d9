// A number as the engine writes it into the content streams it adds: fixed-point with four
// decimals, enough for a point on a page and the same text on every machine.
#pragma once

#include <cstdio>
#include <string>

namespace wendle::standin {

inline std::string content_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace wendle::standin
