#pragma once

#include <string_view>

namespace wendle::protocol {

// The protocol schema the program carries: the serialized FileDescriptorSet of
// the sixteen kelvor.sidecar.v2 files and the two standard files they import,
// each file after the ones it imports, with the schema's comments. Compiled in
// from the build's own protoc output; the bytes are constant and live for the
// whole process, so any thread may read them.
std::string_view sidecar_descriptor_set() noexcept;

}  // namespace wendle::protocol
