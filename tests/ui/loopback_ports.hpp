// Loopback ports the tests hand to the processes they start (a driver's, a driven program's
// inspector server), and who listens on one.
//
// A port found free by binding to port 0 and letting it go lies in the kernel's ephemeral range,
// from which every other bind to port 0 (another test's server, an engine) and every outgoing
// connection take theirs: one of them may take it before the process binds it, and a program's
// inspector server then never starts, so no driver reaches its window. The ports chosen here lie
// below that range, where only explicit choices like these land; a process that still finds its
// port taken is told apart from one that is slow to listen by asking who holds it.
#pragma once

#include <sys/types.h>

#include "base/result.hpp"

namespace wendle::ui::testing {

// A loopback port below the ephemeral range that nobody holds at the moment of the call (one
// from that range when the range leaves too few below it).
[[nodiscard]] base::Result<int> unused_loopback_port();

enum class PortHolder {
  none,     // nobody listens on it
  process,  // the process asked about listens on it
  other,    // another process does
};

// Who listens on TCP `port`, on any local address of IPv4 or IPv6.
PortHolder listener_on(int port, pid_t process);

}  // namespace wendle::ui::testing
