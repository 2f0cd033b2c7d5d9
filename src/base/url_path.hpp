// The path of a special URL (http, https) as the WHATWG URL standard parses it: the router's
// request paths and the web addresses of agent answers are read by this one path state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wendle::base {

// The path segments of `text`, the path after its first "/" (up to the query or the fragment):
// segments end at "/" or "\"; a ".." segment ("..", ".%2e", "%2e.", "%2e%2e" in either case)
// drops the one before it, a "." segment ("." or "%2e") is dropped, and either at the end leaves
// an empty last segment; bytes of the path percent-encode set (C0 controls, space, DEL, every
// byte above 0x7E and " # < > ? ^ ` { }) are percent-encoded, "%" itself is not.
[[nodiscard]] std::vector<std::string> url_path_segments(std::string_view text);

}  // namespace wendle::base
