// Report ids name files, so only the text forms of a UUID are taken.
#pragma once

#include <string_view>

namespace wendle::services::reports {

// The hyphenated 36-character form, the 32 digits without hyphens, the hyphenated form in braces,
// or "urn:uuid:" and the hyphenated form; hexadecimal digits in either case.
bool is_uuid_text(std::string_view text);

}  // namespace wendle::services::reports
