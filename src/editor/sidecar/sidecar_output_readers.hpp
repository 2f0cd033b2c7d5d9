// The bodies of the two reader threads of a started sidecar. Each owns its pipe, sends exactly
// one message to the starter, and runs until the sidecar closes the stream.
#pragma once

#include <string>

#include "base/result.hpp"
#include "editor/sidecar/one_shot_channel.hpp"
#include "editor/sidecar/sidecar_error_output.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::editor::sidecar {

// The first line of standard output (line end included), or the read error (its code the text).
using FirstLine = base::Result<std::string>;

// Read error text of a first line that is not UTF-8.
inline constexpr std::string_view kInvalidUtf8StreamText = "stream did not contain valid UTF-8";

// At most this much is read as the first line: the handshake is a few hundred bytes, and a sidecar
// that never writes a line end must not make the shell buffer its output without bound.
inline constexpr std::size_t kFirstLineLimit = 65536;

// Reads up to and including the first line feed (or to the end of the stream, or to
// kFirstLineLimit bytes cut back to a character boundary), sends it, then reads and discards
// standard output until it ends.
void read_sidecar_handshake_line(platform::UniqueFd stdout_pipe, OneShotSender<FirstLine> sender);

// Feeds standard error to `output` until the end of the stream or the first read error or line
// that is not UTF-8, then sends the tail. Anything still arriving after that is drained and
// dropped rather than left unread, so the sidecar's writes never fail on a closed pipe.
void read_sidecar_output(platform::UniqueFd stderr_pipe, OneShotSender<std::string> sender,
                         SidecarErrorOutput output);

}  // namespace wendle::editor::sidecar
