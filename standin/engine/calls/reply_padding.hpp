// Making a reply message exactly as large as a test asks, to probe the client's receive limit.
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>

namespace wendle::standin {

// Adds one unknown length-delimited field (number 536870911, which no protocol message uses, so
// every reader skips it) whose length makes the encoded message exactly `size` bytes. False when
// the message is already larger, or smaller by less than the six bytes the field needs at least.
bool pad_to_size(google::protobuf::Message& message, std::uint64_t size);

}  // namespace wendle::standin
