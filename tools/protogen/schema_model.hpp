#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace wendle::protogen {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::OneofDescriptor;
using google::protobuf::ServiceDescriptor;

// How a field is held and which runtime helpers read, size and write it.
enum class FieldForm {
  scalar,            // proto3 scalar without presence: T, skipped at its default
  optional_scalar,   // proto3 `optional` scalar: std::optional<T>
  message,           // message field: std::optional<T>, or Owned<T> where it leads back to its type
  packed,            // repeated number: std::vector<T>, one packed record
  repeated_scalar,   // repeated string or bytes: std::vector<T>, one record per element
  repeated_message,  // repeated message: std::vector<T>
  map,               // map<string, V>: wire::Map<V>
  entry_message,     // the message value of a map entry type: T, skipped when nothing of it is set
};

struct FieldModel {
  const FieldDescriptor* descriptor = nullptr;
  std::string member;     // C++ member name
  std::string path_name;  // the field's name in decode error paths
  FieldForm form = FieldForm::scalar;
  std::string kind;         // runtime kind of the value ("wire::String"); of the map value for maps
  std::string member_type;  // C++ type of the member
  std::uint32_t key = 0;    // the key of the field's records
  int key_size = 1;
};

struct BranchModel {
  const FieldDescriptor* descriptor = nullptr;
  std::string constant;   // the branch's index constant in the union
  std::size_t index = 0;  // variant index; 0 is "no branch"
  bool message = false;
  std::string kind;              // runtime kind of a scalar branch
  std::string alternative_type;  // the variant alternative
  std::uint32_t key = 0;
  int key_size = 1;
};

struct OneofModel {
  const OneofDescriptor* descriptor = nullptr;
  std::string type;        // nested union type
  std::string member;      // member name in the message
  std::string path_name;   // the oneof's name in decode error paths
  std::string union_name;  // upper camel name in the invariant-break text
  std::vector<BranchModel> branches;
};

struct MessageModel {
  const Descriptor* descriptor = nullptr;
  std::string cpp_name;            // struct name (a nested map entry is Outer_Entry)
  std::string type_name;           // name in decode error paths
  std::string full_name;           // schema full name
  std::string ns;                  // C++ namespace
  std::vector<FieldModel> fields;  // non-oneof fields, declaration order
  std::vector<OneofModel> oneofs;
  // Declaration order of members: index into fields (>= 0) or ~index into oneofs (< 0).
  std::vector<int> layout;
  int weight = 1;  // rough size of its generated code, for splitting a file
};

struct FileModel {
  const FileDescriptor* file = nullptr;
  std::string base;  // output base name ("tasks")
  std::string ns;
  std::vector<std::string> includes;          // other generated headers it needs
  std::vector<const MessageModel*> messages;  // in definition order (dependencies first)
  std::vector<const EnumDescriptor*> enums;
  int parts = 1;
};

// What the plugin's parameter asks for.
struct ModelOptions {
  // Output base names and the number of source files to split each into.
  std::map<std::string, int> parts;
  // Only the value structs and their field visitors are generated, no message operations. Field
  // kinds and map keys that the wire runtime does not implement are then allowed: such structs
  // are walked (by the payload codec's tests), never encoded or decoded.
  bool structs_only = false;
  // The C++ namespace of packages other than the protocol's own and google.protobuf; empty
  // refuses them.
  std::string other_namespace;
  // The include folder of the generated headers.
  std::string include_dir = "protocol/messages";
};

struct SchemaModel {
  ModelOptions options;
  std::vector<FileModel> files;  // generated files: support files first, then the requested ones
  std::map<const Descriptor*, MessageModel> messages;
  std::vector<const ServiceDescriptor*> services;
};

// Builds the model of the requested files and of the files outside them whose messages they use.
// Fails, saying what, for a schema the generator does not support.
[[nodiscard]] base::Result<SchemaModel> build_schema_model(
    const std::vector<const FileDescriptor*>& requested, const ModelOptions& options);

// The C++ name of a message as written inside namespace `from_ns`.
std::string message_ref(const SchemaModel& model, const Descriptor* message,
                        const std::string& from_ns);

}  // namespace wendle::protogen
