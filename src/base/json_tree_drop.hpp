// Dropping a large value tree cheaply. nlohmann's destructor never recurses: it moves every
// descendant of a non-empty array or object into one growing, heap-allocated vector first. For a
// reply of hundreds of thousands of values that vector is reallocated again and again while the
// freed nodes pile up, and each release of its old buffer makes the allocator sweep them all.
// drop_json_tree empties the containers deepest first instead, so every destructor it runs meets
// an empty container or a plain value and allocates nothing.
#pragma once

#include "base/json_value.hpp"

namespace wendle::base {

// Destroys `tree`'s contents (it is null afterwards). Uses memory in proportion to the tree's
// depth, not its size.
void drop_json_tree(JsonValue&& tree);

}  // namespace wendle::base
