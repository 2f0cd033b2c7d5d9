// ResourceService lists: the engine keeps no font library and no icon set, so the font lists and
// every icon search are empty.
#pragma once

#include "standin/engine/method_table.hpp"

namespace wendle::standin {

// Adds ListFonts, ListSystemFonts and SearchIcons.
void add_resource_list_methods(MethodTable& table);

}  // namespace wendle::standin
