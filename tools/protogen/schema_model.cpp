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
  // The files to generate: the requested ones, and before them every other file one of their
  // messages takes a field type from.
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
  std::vector<const FileDescriptor*> files = support;
  files.insert(files.end(), requested.begin(), requested.end());

  std::map<const Descriptor*, std::vector<Edge>> edges;
  for (const auto* file : files) {
    FileModel file_model;
    file_model.file = file;
    file_model.base = base_name(file->name());
    if (!namespace_of(file->package(), options, file_model.ns)) {
      return base::fail(file->name() + ": package " + file->package() + " has no C++ namespace");
    }
    if (const auto it = options.parts.find(file_model.base); it != options.parts.end())
      file_model.parts = it->second;
    for (int i = 0; i < file->dependency_count(); ++i) {
      if (chosen.contains(file->dependency(i)))
        file_model.includes.push_back(base_name(file->dependency(i)->name()));
    }
    for (int i = 0; i < file->enum_type_count(); ++i)
      file_model.enums.push_back(file->enum_type(i));
    for (const auto* message : messages_of(file)) {
      if (message->enum_type_count() > 0) {
        return base::fail(message->full_name() + ": nested enums are not supported");
      }
      MessageModel& m = model.messages[message];
      m.descriptor = message;
      m.cpp_name = flat_name(message);
      m.type_name = upper_camel(m.cpp_name);
      m.full_name = message->full_name();
      m.ns = file_model.ns;
      auto& out = edges[message];
      for (int i = 0; i < message->field_count(); ++i) {
        const auto* field = message->field(i);
        if (field->is_map()) {
          const auto* value = field->message_type()->map_value();
          if (value->message_type() != nullptr) out.push_back({value->message_type(), false});
        } else if (field->message_type() != nullptr) {
          out.push_back({field->message_type(), field->is_repeated()});
        }
      }
    }
    model.files.push_back(std::move(file_model));
  }
  for (const auto* file : files) {
    for (int i = 0; i < file->service_count(); ++i) {
      if (std::find(requested.begin(), requested.end(), file) != requested.end()) {
        model.services.push_back(file->service(i));
      }
    }
  }
  for (const auto* service : model.services) {
    for (int i = 0; i < service->method_count(); ++i) {
      if (service->method(i)->client_streaming())
        return base::fail(service->method(i)->full_name() + ": client streaming is not supported");
    }
  }

  const Cycles cycles{edges};
  // Names of nested union types must not hide a message type of the same namespace.
  std::set<std::string> type_names;
  for (const auto& [descriptor, m] : model.messages) type_names.insert(m.cpp_name);

  for (auto& [message, m] : model.messages) {
    const auto owned = [&](const Descriptor* type) { return cycles.same_component(message, type); };
    for (int i = 0; i < message->oneof_decl_count(); ++i) {
      const auto* oneof = message->oneof_decl(i);
      if (oneof->is_synthetic()) continue;
      OneofModel o;
      o.descriptor = oneof;
      o.union_name = upper_camel(oneof->name());
      o.type = type_names.contains(o.union_name) ? o.union_name + "Oneof" : o.union_name;
      o.member = member_name(oneof->name());
      o.path_name = oneof->name();
      for (int b = 0; b < oneof->field_count(); ++b) {
        const auto* field = oneof->field(b);
        BranchModel branch;
        branch.descriptor = field;
        branch.constant = branch_name(field->name());
        branch.index = static_cast<std::size_t>(b) + 1;
        branch.key = (static_cast<std::uint32_t>(field->number()) << 3) | wire_type_of(field);
        branch.key_size = key_size_of(branch.key);
        if (field->message_type() != nullptr) {
          branch.message = true;
          const std::string type = message_ref(model, field->message_type(), m.ns);
          branch.alternative_type = owned(field->message_type()) ? "Owned<" + type + ">" : type;
        } else if (!scalar_kind(field, options, branch.kind, branch.alternative_type)) {
          return base::fail(field->full_name() + ": unsupported field type");
        }
        o.branches.push_back(std::move(branch));
      }
      m.oneofs.push_back(std::move(o));
    }
    // The encoding writes a oneof at the place of its lowest branch number, which is ascending
    // order only while no other field's number lies between its branch numbers; keys are at
    // most two bytes.
    for (int i = 0; i < message->field_count(); ++i) {
      const auto* field = message->field(i);
      if (field->number() > 2047) {
        return base::fail(field->full_name() + ": field numbers above 2047 are not supported");
      }
      if (field->real_containing_oneof() != nullptr) continue;
      for (const auto& o : m.oneofs) {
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
      FieldModel f;
      f.descriptor = field;
      f.member = member_name(field->name());
      f.path_name = path_field_name(field->name());
      f.key = (static_cast<std::uint32_t>(field->number()) << 3) | wire_type_of(field);
      std::string scalar_type;
      if (field->is_map()) {
        const auto* entry = field->message_type();
        const auto* key = entry->map_key();
        const auto* value = entry->map_value();
        std::string key_kind, key_type = "std::string";
        if (key->type() != FieldDescriptor::TYPE_STRING &&
            !(options.structs_only && scalar_kind(key, options, key_kind, key_type))) {
          return base::fail(field->full_name() + ": only string map keys are supported");
        }
        std::string value_type;
        if (value->message_type() != nullptr) {
          if (owned(value->message_type())) {
            return base::fail(field->full_name() +
                              ": a map value that leads back to its owner is not supported");
          }
          value_type = message_ref(model, value->message_type(), m.ns);
          f.kind = "wire::MessageValue<" + value_type + ">";
        } else if (!scalar_kind(value, options, f.kind, value_type)) {
          return base::fail(field->full_name() + ": unsupported map value type");
        }
        f.form = FieldForm::map;
        f.member_type = key_type == "std::string"
                            ? "wire::Map<" + value_type + ">"
                            : "std::map<" + key_type + ", " + value_type + ">";
      } else if (field->message_type() != nullptr) {
        const std::string type = message_ref(model, field->message_type(), m.ns);
        if (field->is_repeated()) {
          f.form = FieldForm::repeated_message;
          f.member_type = "std::vector<" + type + ">";
        } else if (message->options().map_entry()) {
          // A map entry type holds what one map element holds: a key and a value, each left out
          // of the encoding at its default.
          f.form = FieldForm::entry_message;
          f.kind = "wire::MessageValue<" + type + ">";
          f.member_type = type;
        } else {
          f.form = FieldForm::message;
          f.member_type =
              owned(field->message_type()) ? "Owned<" + type + ">" : "std::optional<" + type + ">";
        }
      } else if (!scalar_kind(field, options, f.kind, scalar_type)) {
        return base::fail(field->full_name() + ": unsupported field type");
      } else if (field->is_repeated()) {
        f.form = field->is_packed() ? FieldForm::packed : FieldForm::repeated_scalar;
        if (options.structs_only) {
          // No operations are generated, so every list kind is held as it is.
        } else if (f.form == FieldForm::packed) {
          f.key = (static_cast<std::uint32_t>(field->number()) << 3) | 2;
          if (f.kind != "wire::Uint32" && f.kind != "wire::Double") {
            return base::fail(field->full_name() + ": packed lists of this type are not supported");
          }
        } else if (f.kind != "wire::String") {
          return base::fail(field->full_name() + ": unpacked lists of this type are not supported");
        }
        f.member_type = "std::vector<" + scalar_type + ">";
      } else if (field->has_presence()) {
        f.form = FieldForm::optional_scalar;
        f.member_type = "std::optional<" + scalar_type + ">";
      } else {
        f.form = FieldForm::scalar;
        f.member_type = scalar_type;
      }
      f.key_size = key_size_of(f.key);
      m.layout.push_back(static_cast<int>(m.fields.size()));
      m.fields.push_back(std::move(f));
      m.weight += 2;
    }
  }

  // Definition order within each file: every type a message holds by value (or in a map) comes
  // first; types of the message's own cycle are held through Owned<T> or std::vector<T> and
  // only declared in advance.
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
  return model;
}

}  // namespace wendle::protogen
