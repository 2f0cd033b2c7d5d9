// ResourceService's font lists: the font catalog (font_catalog.hpp) and the installed system
// fonts.
#pragma once

#include "standin/engine/calls/method_table.hpp"

namespace wendle::standin {

// Adds ListFonts and ListSystemFonts.
void add_resource_list_methods(MethodTable& table);

}  // namespace wendle::standin
