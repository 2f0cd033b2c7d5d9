// A web address's domain in the ASCII form it is looked up by: the "domain to ASCII" of the WHATWG
// URL standard, whose mapping and checks are those of UTS #46 (done by ICU, as browsers do).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendle::services::agent {

// `domain` (valid UTF-8, its percent escapes already decoded) mapped and checked as the standard
// asks when it is not strict: nontransitional processing, the bidirectional and joiner rules,
// but no hyphen rules, no DNS lengths and no STD3 rules; then refused when it is empty or holds a
// forbidden domain code point (C0 controls, space, DEL and # % / : < > ? @ [ \ ] ^ |). An ASCII
// domain none of whose labels begins with "xn--" is only lower-cased. None when refused.
[[nodiscard]] std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace wendle::services::agent
