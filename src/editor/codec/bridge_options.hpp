// The three bridge options of the schema (bridge_shape on messages, bridge_required and
// bridge_literals on fields), read from a pool's descriptors. Options are re-read as dynamic
// messages of the pool's own descriptor.proto, so the pool's extensions resolve them and no value
// depends on whether libprotobuf's generated classes of the bridge schema are linked in.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace wendle::editor::codec {

// One option's value: an enum number, a bool or a string (monostate for an extension of any other
// type, which the bridge schema does not declare).
using BridgeOptionValue = std::variant<std::monostate, std::int32_t, bool, std::string>;

class BridgeOptionReader {
 public:
  // The pool must outlive the reader.
  explicit BridgeOptionReader(const google::protobuf::DescriptorPool& pool) : pool_{pool} {}

  // The value of the option "kelvor.sidecar.v2.<name>" in `options` (the options of a message or
  // of a field of the pool), or the extension's default when it is not set there. An option that
  // the pool does not define stops the process with "bridge option missing".
  BridgeOptionValue value(const google::protobuf::Message& options, std::string_view name) const;

  // The three options as the conversions read them: a shape number 1 to 6 selects that shape and
  // anything else means object (0); required only when a bool and true; the literal text only
  // when a string (empty: no restriction).
  int shape(const google::protobuf::Descriptor& message) const;
  bool required(const google::protobuf::FieldDescriptor& field) const;
  std::string literals(const google::protobuf::FieldDescriptor& field) const;

 private:
  const google::protobuf::DescriptorPool& pool_;
  // Makes the option messages of the pool's descriptor.proto; thread-safe, hence usable from const
  // members.
  mutable google::protobuf::DynamicMessageFactory factory_{&pool_};
};

// An option of the shared sidecar pool's descriptors (see BridgeOptionReader::value).
BridgeOptionValue bridge_option(const google::protobuf::Message& options, std::string_view name);

// Whether `value` meets the allowed literals of `field` (a field of the shared sidecar pool):
// without literals every value does; else the literal text must parse as one JSON array and the
// value must equal one of its elements by same_json. The option is read and parsed at every call.
// Fails with "sidecar_protocol_payload_invalid".
[[nodiscard]] base::Result<> check_bridge_literals(const google::protobuf::FieldDescriptor& field,
                                                   const base::JsonValue& value);

}  // namespace wendle::editor::codec
