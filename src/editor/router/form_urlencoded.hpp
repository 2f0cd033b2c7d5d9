// application/x-www-form-urlencoded, as the WHATWG URL standard reads and writes it: the query of
// a route path.
#pragma once

#include <string>
#include <string_view>

#include "editor/router/query_map.hpp"

namespace wendle::editor::router {

// The pairs of a query (the text after "?"): split at "&", empty pieces skipped, name and value
// split at the first "=" (none: an empty value), "+" as a space, "%" and two hexadecimal digits as
// that byte (any other "%" kept), then invalid UTF-8 replaced by U+FFFD. A later pair replaces an
// earlier one of the same name.
[[nodiscard]] QueryMap decode_form_query(std::string_view query);

// Appends `text` form-encoded: letters, digits, "*", "-", ".", "_" as they are, a space as "+",
// every other byte as "%" and two upper-case hexadecimal digits.
void append_form_encoded(std::string& out, std::string_view text);

}  // namespace wendle::editor::router
