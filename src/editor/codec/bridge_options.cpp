/*
 * Reads the schema's custom options through the pool's own descriptors. BridgeOptionReader::value
 * finds the extension, re-reads the options as a dynamic message and returns a copy of the value;
 * shape, required and literals narrow that to what a conversion needs. The free functions do the
 * same through one shared reader.
 */
#include "editor/codec/bridge_options.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/codec/codec_errors.hpp"
#include "editor/codec/literal_list.hpp"
#include "editor/codec/schema_pool.hpp"

namespace wendle::editor::codec {
namespace {

namespace pb = google::protobuf;

// Does not return, so value() can use the extension pointer without a further check.
[[noreturn]] void option_missing() {
  std::fputs("bridge option missing\n", stderr);
  std::abort();
}

}  // namespace

BridgeOptionValue BridgeOptionReader::value(const pb::Message& options,
                                            std::string_view name) const {
  std::string full_name{kSidecarPackagePrefix};
  full_name += name;
  const pb::FieldDescriptor* extension = pool_.FindExtensionByName(full_name);
  if (extension == nullptr) option_missing();
  // The options as a message of the extended type from this pool's descriptor.proto, where the
  // extension is known.
  const pb::Message* prototype = factory_.GetPrototype(extension->containing_type());
  // Going through bytes also carries over an option that the given message holds only as an
  // unknown field; here it parses as a known extension. The factory owns the prototype, but the
  // new message belongs to this call.
  std::unique_ptr<pb::Message> reread{prototype->New()};
  // Options the pool itself has read always parse again; should they not, every option reads as
  // its default.
  if (!reread->ParseFromString(options.SerializeAsString())) reread->Clear();
  const pb::Reflection& reflection = *reread->GetReflection();
  switch (extension->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      return reflection.GetEnumValue(*reread, extension);
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return reflection.GetBool(*reread, extension);
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return reflection.GetString(*reread, extension);
    default:
      return std::monostate{};
  }
}

int BridgeOptionReader::shape(const pb::Descriptor& message) const {
  const auto value = this->value(message.options(), "bridge_shape");
  const auto* number = std::get_if<std::int32_t>(&value);
  // 6 stays 6, while 7 or -1 gives 0. PlanMaker casts the result straight to BridgeShape, so a new
  // shape number needs this bound raised too.
  return number != nullptr && *number >= 1 && *number <= 6 ? *number : 0;
}

bool BridgeOptionReader::required(const pb::FieldDescriptor& field) const {
  const auto value = this->value(field.options(), "bridge_required");
  const auto* flag = std::get_if<bool>(&value);
  return flag != nullptr && *flag;
}

std::string BridgeOptionReader::literals(const pb::FieldDescriptor& field) const {
  auto value = this->value(field.options(), "bridge_literals");
  auto* text = std::get_if<std::string>(&value);
  return text != nullptr ? std::move(*text) : std::string{};
}

BridgeOptionValue bridge_option(const pb::Message& options, std::string_view name) {
  // Made once, on the first call, even when threads race for it; later calls share its factory.
  static const BridgeOptionReader reader{sidecar_schema_pool()};
  return reader.value(options, name);
}

base::Result<> check_bridge_literals(const pb::FieldDescriptor& field,
                                     const base::JsonValue& value) {
  const auto option = bridge_option(field.options(), "bridge_literals");
  const auto* text = std::get_if<std::string>(&option);
  // An unset option still arrives as a string, the extension's default, and goes through the
  // parser; only a value of another type skips the check.
  if (text == nullptr || LiteralList::parse(*text).allows(value)) return {};
  return base::fail(kPayloadInvalid);
}

}  // namespace wendle::editor::codec
