#include "standin/engine/fonts/standard_font_metrics.hpp"

#include <cstdint>

namespace wendle::standin {
namespace {

// Codes 32 to 126 of the regular faces.
constexpr std::uint16_t kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};
constexpr std::uint16_t kTimes[95] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};

enum class Family { helvetica, times, courier, other };

Family family_of(std::string_view base_font) {
  if (auto plus = base_font.find('+'); plus == 6) base_font.remove_prefix(7);
  if (base_font.starts_with("Helvetica") || base_font.starts_with("Arial")) {
    return Family::helvetica;
  }
  if (base_font.starts_with("Times")) return Family::times;
  if (base_font.starts_with("Courier")) return Family::courier;
  return Family::other;
}

}  // namespace

std::optional<double> standard_glyph_width(std::string_view base_font, char32_t character) {
  const Family family = family_of(base_font);
  if (family == Family::other || character < 32 || character > 126) return std::nullopt;
  switch (family) {
    case Family::helvetica:
      return kHelvetica[character - 32];
    case Family::times:
      return kTimes[character - 32];
    default:
      return 600;
  }
}

}  // namespace wendle::standin
