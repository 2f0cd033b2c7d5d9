/*
 * Writes doubles as the shortest decimal text that reads back to the same value. Both formatters
 * split the magnitude into digits and a decimal point position, then lay these out with the sign
 * added separately. The JSON form switches to an exponent for very small or large values; the
 * plain form never does, and it alone spells out NaN and infinities.
 */
#include "base/float_format.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace wendle::base {
namespace {

// The shortest digit string that reads back to |value|, and the power of ten of its first digit:
// value = 0.d1d2d3... * 10^(point), i.e. digits "15" with point -6 is 1.5e-7.
struct ShortestDigits {
  std::string digits;
  int point = 0;
};

// For 1234.5 the library writes "1.2345e+03", which becomes digits "12345" and point 4.
ShortestDigits shortest_digits(double magnitude) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  std::string_view text(buffer, end);  // "d[.ddd]e[+-]XX"
  auto e = text.find('e');
  ShortestDigits out;
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  // std::from_chars does not accept a leading plus sign, though it does accept a minus.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  out.point = exponent + 1;
  return out;
}

// Digits laid out without exponent; "whole" values get ".0".
std::string plain_layout(const ShortestDigits& d) {
  std::string out;
  const int n = static_cast<int>(d.digits.size());
  // Digits "15" give "0.0015" with point -2, "1500.0" with point 4 and "1.5" with point 1.
  if (d.point <= 0) {
    out = "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else if (d.point >= n) {
    out = d.digits;
    out.append(static_cast<std::size_t>(d.point - n), '0');
    out += ".0";
  } else {
    out = d.digits.substr(0, static_cast<std::size_t>(d.point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(d.point));
  }
  return out;
}

}  // namespace

std::string format_json_double(double value) {
  // Negative zero compares equal to zero, so only the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::string sign = std::signbit(value) ? "-" : "";
  ShortestDigits d = shortest_digits(std::fabs(value));
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e16) return sign + plain_layout(d);
  std::string out = sign;
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  // The point sits before the first digit, the exponent form has it after, hence one less: 1e16
  // has point 17 and prints as "1e+16".
  const int exponent = d.point - 1;
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(exponent < 0 ? -exponent : exponent);
  return out;
}

std::string format_plain_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::string sign = std::signbit(value) ? "-" : "";
  // No range test here, so 1e20 is written as a 1 with twenty zeros and ".0".
  return sign + plain_layout(shortest_digits(std::fabs(value)));
}

}  // namespace wendle::base
