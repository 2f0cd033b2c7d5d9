// Cutting the TCP connection a call came in on, for the script's "close-connection": grpc++ does
// not hand out its sockets, so the socket is found among this process's descriptors by the call's
// peer address.
#pragma once

#include <string>

namespace wendle::standin {

// `peer` is the call's peer as grpc++ names it ("ipv4:127.0.0.1:40000", "ipv6:[::1]:40000").
// Shuts the matching socket down in both directions; false when none matches.
bool break_connection(const std::string& peer);

}  // namespace wendle::standin
