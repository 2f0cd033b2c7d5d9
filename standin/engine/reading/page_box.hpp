// A box on a page: page units of the unrotated page, x to the right and y downward from the
// top-left corner of its crop box.
#pragma once

#include <algorithm>

namespace wendle::standin {

struct PageBox {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  PageBox united(const PageBox& other) const {
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
            std::max(y1, other.y1)};
  }
};

}  // namespace wendle::standin
