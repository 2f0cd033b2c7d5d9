// Percent escapes as the WHATWG URL standard writes and reads them: the router's URLs and forms,
// and the web addresses of agent answers.
#pragma once

#include <string>
#include <string_view>

namespace wendle::base {

// Appends "%" and the byte's two upper-case hexadecimal digits.
void append_percent_escape(std::string& out, unsigned char byte);

// Every "%" followed by two hexadecimal digits (either case) as that byte; any other byte, a
// lone "%" included, as it is. The result is bytes: it need not be UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view text);

}  // namespace wendle::base
