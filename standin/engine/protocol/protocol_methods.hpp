// The protocol's methods as libprotobuf describes them, found by their gRPC path
// ("/kelvor.sidecar.v2.Service/Method"). The engine is linked with every generated file of the
// protocol, so every method of the package is known here.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wendle::standin {

inline constexpr std::string_view kProtocolPackage = "kelvor.sidecar.v2";

// The method of the package at this path; nullptr for any other path.
const google::protobuf::MethodDescriptor* protocol_method(std::string_view path);

// The gRPC path of a method: "/" + service full name + "/" + method name.
std::string method_path(const google::protobuf::MethodDescriptor& method);

// A new, empty message of the given type (a generated class).
std::unique_ptr<google::protobuf::Message> new_message(const google::protobuf::Descriptor& type);

// Makes the generated classes of the requests and replies of the methods at `paths` ready:
// libprotobuf builds a file's classes on the first message made of any of them, which takes
// milliseconds for a file that depends on the protocol's large model file, so that the first call
// of each service does not wait for it.
void prepare_message_types(std::span<const std::string> paths);

}  // namespace wendle::standin
