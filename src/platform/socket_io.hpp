// Reads and writes on a connected socket that end by a deadline: a peer that sends too little, or
// takes nothing, cannot hold its reader or writer longer.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

namespace wendle::platform {

enum class SocketIo {
  done,
  closed,     // the peer ended the stream before all bytes came
  failed,     // a read or write error, or a write that took no bytes
  timed_out,  // the deadline came first
  stopped,    // `stop` answered true
};

using SocketDeadline = std::chrono::steady_clock::time_point;

// Fills `out` exactly, assembling partial reads, before `deadline`. `stop`, when given, is asked
// at least once a second while the reader waits.
SocketIo read_exactly(int fd, std::span<char> out, SocketDeadline deadline,
                      const std::function<bool()>& stop = {});

// Writes every byte before `deadline`, looping over partial writes; never raises SIGPIPE.
SocketIo write_fully(int fd, std::string_view bytes, SocketDeadline deadline);

}  // namespace wendle::platform
