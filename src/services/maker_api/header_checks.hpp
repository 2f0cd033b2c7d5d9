// What a header must look like before it goes on the wire: a value holding a control character
// could end the header early and smuggle another one in (a token or ticket from outside).
#pragma once

#include <string_view>

namespace wendle::services::maker_api {

// One or more token characters of HTTP.
bool is_valid_header_name(std::string_view name);

// No control character (U+0000..U+001F, tab included, and U+007F).
bool is_valid_header_value(std::string_view value);

}  // namespace wendle::services::maker_api
