/*
 * Translates between gRPC paths and the method descriptors of libprotobuf's generated pool, and
 * makes messages from the generated factory's prototypes. Preparing message types skips a path
 * that names no protocol method.
 */
#include "standin/engine/protocol/protocol_methods.hpp"

namespace wendle::standin {

const google::protobuf::MethodDescriptor* protocol_method(std::string_view path) {
  // "/" service "/" method, with the service in the protocol package.
  if (path.size() < 3 || path.front() != '/') return nullptr;
  std::string_view rest = path.substr(1);
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || rest.find('/', slash + 1) != std::string_view::npos) {
    return nullptr;
  }
  std::string_view service = rest.substr(0, slash);
  // The dot is checked so that a package that merely begins alike, such as "kelvor.sidecar.v20",
  // does not pass; the size test before it keeps the index in range.
  if (!service.starts_with(kProtocolPackage) || service.size() <= kProtocolPackage.size() ||
      service[kProtocolPackage.size()] != '.') {
    return nullptr;
  }
  // The pool knows methods by dotted names, so "/kelvor.sidecar.v2.PageService/X" is looked up as
  // "kelvor.sidecar.v2.PageService.X"; an unknown name gives nullptr.
  std::string full_name = std::string(service) + "." + std::string(rest.substr(slash + 1));
  return google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(full_name);
}

std::string method_path(const google::protobuf::MethodDescriptor& method) {
  return "/" + method.service()->full_name() + "/" + method.name();
}

void prepare_message_types(std::span<const std::string> paths) {
  auto* factory = google::protobuf::MessageFactory::generated_factory();
  for (const std::string& path : paths) {
    if (const auto* method = protocol_method(path)) {
      (void)factory->GetPrototype(method->input_type());
      (void)factory->GetPrototype(method->output_type());
    }
  }
}

std::unique_ptr<google::protobuf::Message> new_message(const google::protobuf::Descriptor& type) {
  const google::protobuf::Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type);
  // The factory keeps the prototype; the caller owns the message made from it.
  return std::unique_ptr<google::protobuf::Message>(prototype->New());
}

}  // namespace wendle::standin
