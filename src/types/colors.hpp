// Colours as the editor's records carry them: fixed arrays of components from 0 to 1.
#pragma once

#include <array>

namespace wendle::types {

using Rgb = std::array<double, 3>;   // red, green, blue
using Rgba = std::array<double, 4>;  // red, green, blue, alpha

}  // namespace wendle::types
