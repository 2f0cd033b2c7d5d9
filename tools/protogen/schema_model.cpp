#include "schema_model.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "names.hpp"

namespace wendle::protogen {
namespace {

bool namespace_of(const std::string& package, const ModelOptions& options, std::string& ns) {
  if (package == "kelvor.sidecar.v2") {
    ns = "wendle::protocol::v2";
  } else if (package == "google.protobuf") {
    ns = "wendle::protocol::wkt";
  } else if (!options.other_namespace.empty()) {
    ns = options.other_namespace;
  } else {
    return false;
  }
  return true;
}

std::string base_name(const std::string& file_name) {
  std::string base = file_name.substr(file_name.rfind('/') + 1);
  if (base.ends_with(".proto")) base.resize(base.size() - 6);
  return base;
}

std::string flat_name(const Descriptor* message) {
  if (message->containing_type() == nullptr) return message->name();
  return flat_name(message->containing_type()) + "_" + message->name();
}

void collect_messages(const Descriptor* message, std::vector<const Descriptor*>& out) {
  out.push_back(message);
  for (int i = 0; i < message->nested_type_count(); ++i)
    collect_messages(message->nested_type(i), out);
}

std::vector<const Descriptor*> messages_of(const FileDescriptor* file) {
  std::vector<const Descriptor*> out;
  for (int i = 0; i < file->message_type_count(); ++i) collect_messages(file->message_type(i), out);
  return out;
}

// The C++ type of a scalar kind that only structs-only output supports; false for any other.
bool struct_only_kind(const FieldDescriptor* field, std::string& kind, std::string& type) {
  switch (field->type()) {
    case FieldDescriptor::TYPE_FLOAT:
      kind = "wire::Float", type = "float";
      return true;
    case FieldDescriptor::TYPE_INT64:
      kind = "wire::Int64", type = "std::int64_t";
      return true;
    case FieldDescriptor::TYPE_SFIXED64:
      kind = "wire::Sfixed64", type = "std::int64_t";
      return true;
    case FieldDescriptor::TYPE_SFIXED32:
      kind = "wire::Sfixed32", type = "std::int32_t";
      return true;
    case FieldDescriptor::TYPE_FIXED32:
      kind = "wire::Fixed32", type = "std::uint32_t";
      return true;
    case FieldDescriptor::TYPE_FIXED64:
      kind = "wire::Fixed64", type = "std::uint64_t";
      return true;
    default:
      return false;
  }
}

// Runtime kind and C++ type of a scalar field type; false for a type the options do not allow.
bool scalar_kind(const FieldDescriptor* field, const ModelOptions& options, std::string& kind,
                 std::string& type) {
  if (options.structs_only && struct_only_kind(field, kind, type)) return true;
  switch (field->type()) {
    case FieldDescriptor::TYPE_BOOL:
      kind = "wire::Bool", type = "bool";
      return true;
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_ENUM:
      kind = "wire::Int32", type = "std::int32_t";
      return true;
    case FieldDescriptor::TYPE_UINT32:
      kind = "wire::Uint32", type = "std::uint32_t";
      return true;
    case FieldDescriptor::TYPE_UINT64:
      kind = "wire::Uint64", type = "std::uint64_t";
      return true;
    case FieldDescriptor::TYPE_SINT32:
      kind = "wire::Sint32", type = "std::int32_t";
      return true;
    case FieldDescriptor::TYPE_SINT64:
      kind = "wire::Sint64", type = "std::int64_t";
      return true;
    case FieldDescriptor::TYPE_DOUBLE:
      kind = "wire::Double", type = "double";
      return true;
    case FieldDescriptor::TYPE_STRING:
      kind = "wire::String", type = "std::string";
      return true;
    case FieldDescriptor::TYPE_BYTES:
      kind = "wire::Bytes", type = "std::vector<std::uint8_t>";
      return true;
    default:
      return false;
  }
}

std::uint32_t wire_type_of(const FieldDescriptor* field) {
  switch (field->type()) {
    case FieldDescriptor::TYPE_DOUBLE:
      return 1;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES:
    case FieldDescriptor::TYPE_MESSAGE:
      return 2;
    default:
      return 0;
  }
}

int key_size_of(std::uint32_t key) { return key < 0x80 ? 1 : (key < 0x4000 ? 2 : 3); }

// Message-to-message edges, for finding the types that lead back to themselves.
struct Edge {
  const Descriptor* to;
  bool repeated;  // through a std::vector, which may hold a type not yet defined
};

class Cycles {
 public:
  explicit Cycles(const std::map<const Descriptor*, std::vector<Edge>>& edges) : edges_{edges} {
    for (const auto& [node, unused] : edges_) {
      if (!index_.contains(node)) visit(node);
    }
  }
  bool same_component(const Descriptor* a, const Descriptor* b) const {
    return component_.at(a) == component_.at(b);
  }

 private:
  // Tarjan's strongly connected components.
  void visit(const Descriptor* node) {
    index_[node] = low_[node] = next_++;
    stack_.push_back(node);
    on_stack_.insert(node);
    for (const auto& edge : edges_.at(node)) {
      if (!edges_.contains(edge.to)) continue;
      if (!index_.contains(edge.to)) {
        visit(edge.to);
        low_[node] = std::min(low_[node], low_[edge.to]);
      } else if (on_stack_.contains(edge.to)) {
        low_[node] = std::min(low_[node], index_[edge.to]);
      }
    }
    if (low_[node] == index_[node]) {
      const Descriptor* member;
      do {
        member = stack_.back();
        stack_.pop_back();
        on_stack_.erase(member);
        component_[member] = components_;
      } while (member != node);
      ++components_;
    }
  }

  const std::map<const Descriptor*, std::vector<Edge>>& edges_;
  std::map<const Descriptor*, int> index_, low_, component_;
  std::vector<const Descriptor*> stack_;
  std::set<const Descriptor*> on_stack_;
  int next_ = 0;
  int components_ = 0;
};

// Message-to-message edges by message, and which messages lead back to each other through them.
using EdgeMap = std::map<const Descriptor*, std::vector<Edge>>;

// The files to generate: the requested ones, and before them every other file one of their
// messages takes a field type from.
std::vector<const FileDescriptor*> files_to_generate(
    const std::vector<const FileDescriptor*>& requested) {
  std::vector<const FileDescriptor*> support;
  std::set<const FileDescriptor*> chosen{requested.begin(), requested.end()};
  std::function<void(const FileDescriptor*)> add_uses = [&](const FileDescriptor* file) {
    for (const auto* message : messages_of(file)) {
      for (int i = 0; i < message->field_count(); ++i) {
        const auto* type = message->field(i)->message_type();
        if (type == nullptr || chosen.contains(type->file())) continue;
        chosen.insert(type->file());
        support.push_back(type->file());
        add_uses(type->file());
      }
    }
  };
  for (const auto* file : requested) add_uses(file);
  support.insert(support.end(), requested.begin(), requested.end());
  return support;
}

// The messages a message holds: the type of each message field and of each message map value.
std::vector<Edge> edges_of(const Descriptor* message) {
  std::vector<Edge> out;
  for (int i = 0; i < message->field_count(); ++i) {
    const auto* field = message->field(i);
    if (field->is_map()) {
      const auto* value = field->message_type()->map_value();
      if (value->message_type() != nullptr) out.push_back({value->message_type(), false});
    } else if (field->message_type() != nullptr) {
      out.push_back({field->message_type(), field->is_repeated()});
    }
  }
  return out;
}

// A message's names; its members come later, once every message of the schema has its names.
MessageModel named_message(const Descriptor* message, const std::string& ns) {
  MessageModel m;
  m.descriptor = message;
  m.cpp_name = flat_name(message);
  m.type_name = upper_camel(m.cpp_name);
  m.full_name = message->full_name();
  m.ns = ns;
  return m;
}

// The model of one generated file (its messages not yet in definition order); each of its
// messages is added to `model` by name.
[[nodiscard]] base::Result<FileModel> model_file(const FileDescriptor* file,
                                                 const std::vector<const FileDescriptor*>& files,
                                                 SchemaModel& model) {
  FileModel file_model;
  file_model.file = file;
  file_model.base = base_name(file->name());
  if (!namespace_of(file->package(), model.options, file_model.ns)) {
    return base::fail(file->name() + ": package " + file->package() + " has no C++ namespace");
  }
  if (const auto it = model.options.parts.find(file_model.base); it != model.options.parts.end())
    file_model.parts = it->second;
  for (int i = 0; i < file->dependency_count(); ++i) {
    if (std::find(files.begin(), files.end(), file->dependency(i)) != files.end())
      file_model.includes.push_back(base_name(file->dependency(i)->name()));
  }
  for (int i = 0; i < file->enum_type_count(); ++i) file_model.enums.push_back(file->enum_type(i));
  for (const auto* message : messages_of(file)) {
    if (message->enum_type_count() > 0) {
      return base::fail(message->full_name() + ": nested enums are not supported");
    }
    model.messages[message] = named_message(message, file_model.ns);
  }
  return file_model;
}

// The services of the requested files; none may stream from the client.
[[nodiscard]] base::Result<std::vector<const ServiceDescriptor*>> services_of(
    const std::vector<const FileDescriptor*>& requested) {
  std::vector<const ServiceDescriptor*> services;
  for (const auto* file : requested) {
    for (int i = 0; i < file->service_count(); ++i) services.push_back(file->service(i));
  }
  for (const auto* service : services) {
    for (int i = 0; i < service->method_count(); ++i) {
      if (service->method(i)->client_streaming())
        return base::fail(service->method(i)->full_name() + ": client streaming is not supported");
    }
  }
  return services;
}

// What modelling the members of one message needs of the whole schema.
struct MemberContext {
  const SchemaModel& model;
  const Cycles& cycles;
  const Descriptor* message;
  const std::string& ns;  // the message's C++ namespace

  const ModelOptions& options() const { return model.options; }
  // Whether a field of this type leads back to the message, so that it is held through Owned<T>.
  bool owned(const Descriptor* type) const { return cycles.same_component(message, type); }
  // The C++ name of a message type as the message's code writes it.
  std::string ref(const Descriptor* type) const { return message_ref(model, type, ns); }
};

std::uint32_t key_of(const FieldDescriptor* field, std::uint32_t wire_type) {
  return (static_cast<std::uint32_t>(field->number()) << 3) | wire_type;
}

[[nodiscard]] base::Result<BranchModel> model_branch(const MemberContext& c,
                                                     const FieldDescriptor* field,
                                                     std::size_t index) {
  BranchModel branch;
  branch.descriptor = field;
  branch.constant = branch_name(field->name());
  branch.index = index;
  branch.key = key_of(field, wire_type_of(field));
  branch.key_size = key_size_of(branch.key);
  if (field->message_type() != nullptr) {
    branch.message = true;
    const std::string type = c.ref(field->message_type());
    branch.alternative_type = c.owned(field->message_type()) ? "Owned<" + type + ">" : type;
  } else if (!scalar_kind(field, c.options(), branch.kind, branch.alternative_type)) {
    return base::fail(field->full_name() + ": unsupported field type");
  }
  return branch;
}

// A oneof as a nested union type. Its name must not hide a message type of the same namespace
// (`type_names`).
[[nodiscard]] base::Result<OneofModel> model_oneof(const MemberContext& c,
                                                   const OneofDescriptor* oneof,
                                                   const std::set<std::string>& type_names) {
  OneofModel o;
  o.descriptor = oneof;
  o.union_name = upper_camel(oneof->name());
  o.type = type_names.contains(o.union_name) ? o.union_name + "Oneof" : o.union_name;
  o.member = member_name(oneof->name());
  o.path_name = oneof->name();
  for (int b = 0; b < oneof->field_count(); ++b) {
    auto branch = model_branch(c, oneof->field(b), static_cast<std::size_t>(b) + 1);
    if (!branch) return base::fail(std::move(branch.error()));
    o.branches.push_back(std::move(*branch));
  }
  return o;
}

// The encoding writes a oneof at the place of its lowest branch number, which is ascending order
// only while no other field's number lies between its branch numbers; keys are at most two bytes.
[[nodiscard]] base::Result<> check_field_numbers(const Descriptor* message,
                                                 const std::vector<OneofModel>& oneofs) {
  for (int i = 0; i < message->field_count(); ++i) {
    const auto* field = message->field(i);
    if (field->number() > 2047) {
      return base::fail(field->full_name() + ": field numbers above 2047 are not supported");
    }
    if (field->real_containing_oneof() != nullptr) continue;
    for (const auto& o : oneofs) {
      int lowest = o.branches.front().descriptor->number(), highest = lowest;
      for (const auto& b : o.branches) {
        lowest = std::min(lowest, b.descriptor->number());
        highest = std::max(highest, b.descriptor->number());
      }
      if (field->number() > lowest && field->number() < highest) {
        return base::fail(field->full_name() +
                          ": a field number between the branch numbers of oneof " +
                          o.descriptor->full_name() + " is not supported");
      }
    }
  }
  return {};
}

// map<K, V>: wire::Map<V> for string keys; other keys only in structs-only output.
[[nodiscard]] base::Result<> model_map_field(const MemberContext& c, FieldModel& f) {
  const auto* field = f.descriptor;
  const auto* entry = field->message_type();
  const auto* key = entry->map_key();
  const auto* value = entry->map_value();
  std::string key_kind, key_type = "std::string";
  if (key->type() != FieldDescriptor::TYPE_STRING &&
      !(c.options().structs_only && scalar_kind(key, c.options(), key_kind, key_type))) {
    return base::fail(field->full_name() + ": only string map keys are supported");
  }
  std::string value_type;
  if (value->message_type() != nullptr) {
    if (c.owned(value->message_type())) {
      return base::fail(field->full_name() +
                        ": a map value that leads back to its owner is not supported");
    }
    value_type = c.ref(value->message_type());
    f.kind = "wire::MessageValue<" + value_type + ">";
  } else if (!scalar_kind(value, c.options(), f.kind, value_type)) {
    return base::fail(field->full_name() + ": unsupported map value type");
  }
  f.form = FieldForm::map;
  f.member_type = key_type == "std::string" ? "wire::Map<" + value_type + ">"
                                            : "std::map<" + key_type + ", " + value_type + ">";
  return {};
}

// A message field: a list, the value of a map entry type, or one optional (or owned) message.
void model_message_field(const MemberContext& c, FieldModel& f) {
  const auto* field = f.descriptor;
  const std::string type = c.ref(field->message_type());
  if (field->is_repeated()) {
    f.form = FieldForm::repeated_message;
    f.member_type = "std::vector<" + type + ">";
  } else if (c.message->options().map_entry()) {
    // A map entry type holds what one map element holds: a key and a value, each left out of the
    // encoding at its default.
    f.form = FieldForm::entry_message;
    f.kind = "wire::MessageValue<" + type + ">";
    f.member_type = type;
  } else {
    f.form = FieldForm::message;
    f.member_type =
        c.owned(field->message_type()) ? "Owned<" + type + ">" : "std::optional<" + type + ">";
  }
}

// A list of scalars, held as it is in structs-only output; the message operations support packed
// lists of uint32 and double and unpacked lists of strings.
[[nodiscard]] base::Result<> model_scalar_list(const MemberContext& c, FieldModel& f,
                                               const std::string& scalar_type) {
  const auto* field = f.descriptor;
  f.form = field->is_packed() ? FieldForm::packed : FieldForm::repeated_scalar;
  if (c.options().structs_only) {
    // No operations are generated, so every list kind is held as it is.
  } else if (f.form == FieldForm::packed) {
    f.key = key_of(field, 2);
    if (f.kind != "wire::Uint32" && f.kind != "wire::Double") {
      return base::fail(field->full_name() + ": packed lists of this type are not supported");
    }
  } else if (f.kind != "wire::String") {
    return base::fail(field->full_name() + ": unpacked lists of this type are not supported");
  }
  f.member_type = "std::vector<" + scalar_type + ">";
  return {};
}

// A scalar field: a list, an optional scalar where the field tracks presence, else the plain
// value.
[[nodiscard]] base::Result<> model_scalar_field(const MemberContext& c, FieldModel& f) {
  const auto* field = f.descriptor;
  std::string scalar_type;
  if (!scalar_kind(field, c.options(), f.kind, scalar_type)) {
    return base::fail(field->full_name() + ": unsupported field type");
  }
  if (field->is_repeated()) return model_scalar_list(c, f, scalar_type);
  if (field->has_presence()) {
    f.form = FieldForm::optional_scalar;
    f.member_type = "std::optional<" + scalar_type + ">";
  } else {
    f.form = FieldForm::scalar;
    f.member_type = scalar_type;
  }
  return {};
}

// A field outside any oneof.
[[nodiscard]] base::Result<FieldModel> model_field(const MemberContext& c,
                                                   const FieldDescriptor* field) {
  FieldModel f;
  f.descriptor = field;
  f.member = member_name(field->name());
  f.path_name = path_field_name(field->name());
  f.key = key_of(field, wire_type_of(field));
  base::Result<> modelled;
  if (field->is_map()) {
    modelled = model_map_field(c, f);
  } else if (field->message_type() != nullptr) {
    model_message_field(c, f);
  } else {
    modelled = model_scalar_field(c, f);
  }
  if (!modelled) return base::fail(std::move(modelled.error()));
  f.key_size = key_size_of(f.key);
  return f;
}

// The message's oneofs, then its fields and its layout: fields in declaration order, each oneof
// at the place of its first branch.
[[nodiscard]] base::Result<> model_members(const MemberContext& c,
                                           const std::set<std::string>& type_names,
                                           MessageModel& m) {
  const Descriptor* message = c.message;
  for (int i = 0; i < message->oneof_decl_count(); ++i) {
    const auto* oneof = message->oneof_decl(i);
    if (oneof->is_synthetic()) continue;
    auto o = model_oneof(c, oneof, type_names);
    if (!o) return base::fail(std::move(o.error()));
    m.oneofs.push_back(std::move(*o));
  }
  if (auto checked = check_field_numbers(message, m.oneofs); !checked) return checked;
  std::set<const OneofDescriptor*> placed;
  for (int i = 0; i < message->field_count(); ++i) {
    const auto* field = message->field(i);
    if (const auto* oneof = field->real_containing_oneof(); oneof != nullptr) {
      if (placed.insert(oneof).second) {
        int index = 0;
        while (m.oneofs[index].descriptor != oneof) ++index;
        m.layout.push_back(~index);
      }
      m.weight += 2;
      continue;
    }
    auto f = model_field(c, field);
    if (!f) return base::fail(std::move(f.error()));
    m.layout.push_back(static_cast<int>(m.fields.size()));
    m.fields.push_back(std::move(*f));
    m.weight += 2;
  }
  return {};
}

// Definition order within each file: every type a message holds by value (or in a map) comes
// first; types of the message's own cycle are held through Owned<T> or std::vector<T> and only
// declared in advance.
void order_definitions(SchemaModel& model, const EdgeMap& edges, const Cycles& cycles) {
  for (auto& file_model : model.files) {
    std::set<const Descriptor*> done;
    std::function<void(const Descriptor*)> define = [&](const Descriptor* message) {
      if (!done.insert(message).second) return;
      for (const auto& edge : edges.at(message)) {
        if (edge.to->file() != file_model.file || cycles.same_component(message, edge.to)) continue;
        define(edge.to);
      }
      file_model.messages.push_back(&model.messages.at(message));
    };
    for (const auto* message : messages_of(file_model.file)) define(message);
  }
}

}  // namespace

std::string message_ref(const SchemaModel& model, const Descriptor* message,
                        const std::string& from_ns) {
  const auto& target = model.messages.at(message);
  if (target.ns == from_ns) return target.cpp_name;
  return "::" + target.ns + "::" + target.cpp_name;
}

base::Result<SchemaModel> build_schema_model(const std::vector<const FileDescriptor*>& requested,
                                             const ModelOptions& options) {
  SchemaModel model;
  model.options = options;
  const std::vector<const FileDescriptor*> files = files_to_generate(requested);
  for (const auto* file : files) {
    auto file_model = model_file(file, files, model);
    if (!file_model) return base::fail(std::move(file_model.error()));
    model.files.push_back(std::move(*file_model));
  }
  auto services = services_of(requested);
  if (!services) return base::fail(std::move(services.error()));
  model.services = std::move(*services);

  EdgeMap edges;
  for (const auto& [message, m] : model.messages) edges[message] = edges_of(message);
  const Cycles cycles{edges};
  std::set<std::string> type_names;
  for (const auto& [descriptor, m] : model.messages) type_names.insert(m.cpp_name);
  for (auto& [message, m] : model.messages) {
    const MemberContext context{model, cycles, message, m.ns};
    if (auto modelled = model_members(context, type_names, m); !modelled)
      return base::fail(std::move(modelled.error()));
  }
  order_definitions(model, edges, cycles);
  return model;
}

}  // namespace wendle::protogen
