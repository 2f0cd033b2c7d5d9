// ResourceService lists: the engine keeps no font library and no icon set, so the font list and
// every icon search are empty; the system font list is the installed fonts.
#pragma once

#include "standin/engine/method_table.hpp"

namespace wendle::standin {

// Adds ListFonts, ListSystemFonts and SearchIcons.
void add_resource_list_methods(MethodTable& table);

}  // namespace wendle::standin
