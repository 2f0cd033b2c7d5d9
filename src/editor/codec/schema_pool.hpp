// The protocol schema the codec works from: the process-wide descriptor pool built once from the
// descriptor set compiled into the program, and message lookup by name in it. The pool is
// immutable once built and read by any thread without locking.
#pragma once

#include <google/protobuf/descriptor.h>

#include <memory>
#include <string_view>

#include "editor/codec/sidecar_package.hpp"

namespace wendle::editor::codec {

// A pool with every file of a serialized FileDescriptorSet, linked together, without the files'
// comments (their source code info). A set that does not decode or does not link stops the process
// with "compiled sidecar descriptor invalid": the set is compiled into the program, so that happens
// only in a broken build.
std::unique_ptr<const google::protobuf::DescriptorPool> build_sidecar_schema_pool(
    std::string_view descriptor_set);

// The shared pool of the carried schema; the first call builds it, callers that arrive during the
// build wait for it.
const google::protobuf::DescriptorPool& sidecar_schema_pool();

// The message "kelvor.sidecar.v2.<name>" of the shared pool; none when there is no such message
// (the name is used as given: not trimmed, its case unchanged).
const google::protobuf::Descriptor* find_sidecar_message(std::string_view name);

}  // namespace wendle::editor::codec
