// An affine matrix [a b c d e f] of a page's content, acting on row vectors as PDF writes them:
// the current transformation, a text matrix, a form's or a pattern's matrix.
#pragma once

#include <utility>

namespace wendle::standin {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // This matrix applied first, then `then`.
  Matrix times(const Matrix& then) const {
    return {a * then.a + b * then.c,          a * then.b + b * then.d,
            c * then.a + d * then.c,          c * then.b + d * then.d,
            e * then.a + f * then.c + then.e, e * then.b + f * then.d + then.f};
  }
  std::pair<double, double> apply(double x, double y) const {
    return {x * a + y * c + e, x * b + y * d + f};
  }
};

inline Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

}  // namespace wendle::standin
