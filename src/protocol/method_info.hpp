#pragma once

#include <span>
#include <string_view>

#include "protocol/message_type.hpp"

namespace wendle::protocol {

enum class MethodKind { unary, server_streaming };

// One method of the protocol's services.
struct MethodInfo {
  // "/kelvor.sidecar.v2.TaskService/GetTask"
  std::string_view path;
  std::string_view service;
  std::string_view method;
  const MessageType* request;
  const MessageType* reply;
  MethodKind kind;
};

// The ninety methods of the fourteen services, in schema order.
std::span<const MethodInfo> sidecar_methods() noexcept;

}  // namespace wendle::protocol
