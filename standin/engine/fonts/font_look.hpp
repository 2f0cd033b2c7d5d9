// How a font looks, as far as choosing another font for it goes: serif or sans, regular or bold.
#pragma once

namespace wendle::standin {

struct FontLook {
  bool serif = false;
  bool bold = false;
};

}  // namespace wendle::standin
