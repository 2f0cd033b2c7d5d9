// Hosts that never leave this machine: the only ones plain http may reach, and never through a
// proxy.
#pragma once

#include <string_view>

namespace wendle::services::maker_api {

// "localhost", an IPv4 address in 127.0.0.0/8, or the IPv6 address ::1 (in brackets, as a URL
// holds it). Names are compared as given; the URL parser lower-cases them.
bool is_loopback_host(std::string_view host);

}  // namespace wendle::services::maker_api
