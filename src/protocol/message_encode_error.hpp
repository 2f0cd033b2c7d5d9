#pragma once

#include <cstddef>

namespace wendle::protocol {

// encode_checked found too little room in its sink: `required` bytes (the message's encoded size)
// against `remaining` (the room the sink reported). Nothing was written.
struct MessageEncodeError {
  std::size_t required = 0;
  std::size_t remaining = 0;

  bool operator==(const MessageEncodeError&) const = default;
};

}  // namespace wendle::protocol
