#include "source_writer.hpp"

#include <algorithm>
#include <cstdio>

#include "names.hpp"

namespace wendle::protogen {
namespace {

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string paths_name(const MessageModel& m) { return "paths_" + m.cpp_name; }

// Index of each field and oneof in the message's table of path entries: fields first.
std::size_t oneof_path_index(const MessageModel& m, std::size_t oneof) {
  return m.fields.size() + oneof;
}

// The wire helper that sizes or writes a field of this form: "wire::<verb>_<name>", with the
// field's kind as template argument where the helper needs it.
std::string wire_helper(const FieldModel& f, std::string_view verb) {
  std::string_view name;
  bool typed = true;
  switch (f.form) {
    case FieldForm::scalar:
    case FieldForm::optional_scalar:
      name = "scalar";
      break;
    case FieldForm::message:
      name = "message";
      typed = false;
      break;
    case FieldForm::packed:
      name = "packed";
      break;
    case FieldForm::repeated_scalar:
      name = "repeated";
      break;
    case FieldForm::repeated_message:
      name = "repeated_message";
      typed = false;
      break;
    case FieldForm::map:
      name = "map";
      break;
    case FieldForm::entry_message:
      name = "map_value";
      break;
  }
  std::string helper = "wire::" + std::string(verb) + "_" + std::string(name);
  if (typed) helper += "<" + f.kind + ">";
  return helper;
}

// A map entry's value is sized and written without a key of its own.
std::string size_term(const FieldModel& f) {
  if (f.form == FieldForm::entry_message)
    return wire_helper(f, "size") + "(this->" + f.member + ")";
  return wire_helper(f, "size") + "(" + std::to_string(f.key_size) + ", this->" + f.member + ")";
}

std::string put_call(const FieldModel& f) {
  if (f.form == FieldForm::entry_message)
    return wire_helper(f, "put") + "(end, this->" + f.member + ")";
  return wire_helper(f, "put") + "(end, " + hex(f.key) + ", this->" + f.member + ")";
}

std::string read_call(const MessageModel& m, const FieldModel& f, std::size_t index) {
  const std::string at = paths_name(m) + "[" + std::to_string(index) + "]";
  switch (f.form) {
    case FieldForm::scalar:
    case FieldForm::optional_scalar:
      return "wire::read_scalar<" + f.kind + ">(reader, wire_type, this->" + f.member + ", " + at +
             ")";
    case FieldForm::message:
      return "wire::read_message(reader, wire_type, this->" + f.member + ", budget, " + at + ")";
    case FieldForm::packed:
      return "wire::read_packed<" + f.kind + ">(reader, wire_type, this->" + f.member + ", " + at +
             ")";
    case FieldForm::repeated_scalar:
      return "wire::read_repeated<" + f.kind + ">(reader, wire_type, this->" + f.member + ", " +
             at + ")";
    case FieldForm::repeated_message:
      return "wire::read_repeated_message(reader, wire_type, this->" + f.member + ", budget, " +
             at + ", " + hex(f.key) + ", stop_at)";
    case FieldForm::map:
      return "wire::read_map<" + f.kind + ">(reader, wire_type, this->" + f.member + ", budget, " +
             at + ")";
    case FieldForm::entry_message:
      return "wire::read_message(reader, wire_type, this->" + f.member + ", budget, " + at + ")";
  }
  return "{}";
}

void write_union(std::string& out, const MessageModel& m, const OneofModel& o) {
  const std::string scope = m.cpp_name + "::" + o.type;
  out += "std::size_t " + scope + "::encoded_size() const {\n  switch (index()) {\n";
  for (const auto& b : o.branches) {
    const std::string get = "std::get<" + std::to_string(b.index) + ">(*this)";
    out += "    case " + std::to_string(b.index) + ":\n      return ";
    out += b.message
               ? "wire::size_message_always(" + std::to_string(b.key_size) + ", " + get + ");\n"
               : "wire::size_always<" + b.kind + ">(" + std::to_string(b.key_size) + ", " + get +
                     ");\n";
  }
  out += "    default:\n      return 0;\n  }\n}\n\n";

  out += "std::uint8_t* " + scope +
         "::write_branch_before(std::uint8_t* end) const {\n  switch (index()) {\n";
  for (const auto& b : o.branches) {
    const std::string get = "std::get<" + std::to_string(b.index) + ">(*this)";
    out += "    case " + std::to_string(b.index) + ":\n      return ";
    out += b.message ? "wire::put_message_always(end, " + hex(b.key) + ", " + get + ");\n"
                     : "wire::put_always<" + b.kind + ">(end, " + hex(b.key) + ", " + get + ");\n";
  }
  out += "    default:\n      return end;\n  }\n}\n\n";

  out += "void " + scope +
         "::write_branch(MessageSink& sink) const { wire::write_branch(*this, sink); }\n\n";

  out += "DecodeStatus " + scope +
         "::read_branch(std::uint32_t number, WireType wire_type, MessageReader& reader,\n"
         "    std::uint32_t budget) {\n  switch (number) {\n";
  for (const auto& b : o.branches) {
    out += "    case " + std::to_string(b.descriptor->number()) + ":\n      return ";
    out += b.message ? "wire::read_message_branch<" + std::to_string(b.index) +
                           ">(*this, reader, wire_type, budget);\n"
                     : "wire::read_scalar_branch<" + std::to_string(b.index) + ", " + b.kind +
                           ">(*this, reader, wire_type);\n";
  }
  out += "    default:\n      (void)budget;\n      wire::unreachable_branch(" +
         quoted(o.union_name) + ", number);\n  }\n}\n\n";
}

// Each message's table of decode error path entries: one per field, then one per oneof.
void write_path_table(std::string& out, const MessageModel& m) {
  if (m.fields.empty() && m.oneofs.empty()) return;
  out += "constexpr PathEntry " + paths_name(m) + "[] = {\n";
  for (const auto& f : m.fields)
    out += "    {" + quoted(m.type_name) + ", " + quoted(f.path_name) + "},\n";
  for (const auto& o : m.oneofs)
    out += "    {" + quoted(m.type_name) + ", " + quoted(o.path_name) + "},\n";
  out += "};\n\n";
}

// A field or a oneof at its place in the encoding.
struct Slot {
  int number;
  int index;  // field index, or ~oneof index
};

// Fields and oneofs in ascending field number (a oneof at its lowest branch number).
std::vector<Slot> encoding_order(const MessageModel& m) {
  std::vector<Slot> slots;
  for (std::size_t i = 0; i < m.fields.size(); ++i) {
    slots.push_back({m.fields[i].descriptor->number(), static_cast<int>(i)});
  }
  for (std::size_t i = 0; i < m.oneofs.size(); ++i) {
    int lowest = m.oneofs[i].branches.front().descriptor->number();
    for (const auto& b : m.oneofs[i].branches) lowest = std::min(lowest, b.descriptor->number());
    slots.push_back({lowest, ~static_cast<int>(i)});
  }
  std::sort(slots.begin(), slots.end(),
            [](const Slot& a, const Slot& b) { return a.number < b.number; });
  return slots;
}

void write_encoded_size(std::string& out, const MessageModel& m, const std::vector<Slot>& slots) {
  out += "std::size_t " + m.cpp_name + "::encoded_size() const {\n";
  if (slots.empty()) {
    out += "  return 0;\n";
  } else {
    out += "  return ";
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (i > 0) out += "\n      + ";
      const int index = slots[i].index;
      out += index >= 0 ? size_term(m.fields[index])
                        : "this->" + m.oneofs[~index].member + ".encoded_size()";
    }
    out += ";\n";
  }
  out += "}\n\n";
}

// Written backwards: the highest field number first, so the bytes come out in ascending order.
void write_fields_before(std::string& out, const MessageModel& m, const std::vector<Slot>& slots) {
  out += "std::uint8_t* " + m.cpp_name + "::write_fields_before(std::uint8_t* end) const {\n";
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    const int index = it->index;
    out += "  end = " +
           (index >= 0 ? put_call(m.fields[index])
                       : "this->" + m.oneofs[~index].member + ".write_branch_before(end)") +
           ";\n";
  }
  out += "  return end;\n}\n\n";
}

// The read call of every field number, in ascending order; every branch of a oneof has its
// oneof's call.
std::vector<std::pair<int, std::string>> read_cases(const MessageModel& m) {
  std::vector<std::pair<int, std::string>> cases;
  for (std::size_t i = 0; i < m.fields.size(); ++i) {
    cases.emplace_back(m.fields[i].descriptor->number(), read_call(m, m.fields[i], i));
  }
  for (std::size_t i = 0; i < m.oneofs.size(); ++i) {
    const std::string at = paths_name(m) + "[" + std::to_string(oneof_path_index(m, i)) + "]";
    for (const auto& b : m.oneofs[i].branches) {
      cases.emplace_back(b.descriptor->number(), "wire::read_oneof(this->" + m.oneofs[i].member +
                                                     ", number, wire_type, reader, budget, " + at +
                                                     ")");
    }
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

void write_read_field(std::string& out, const MessageModel& m) {
  // Only a repeated message field looks at where the message ends.
  const bool reads_stop_at = std::any_of(m.fields.begin(), m.fields.end(), [](const FieldModel& f) {
    return f.form == FieldForm::repeated_message;
  });
  out += "DecodeStatus " + m.cpp_name +
         "::read_field(std::uint32_t number, WireType wire_type, MessageReader& reader, "
         "std::uint32_t budget, std::size_t" +
         (reads_stop_at ? " stop_at" : "") +
         ") {\n"
         "  switch (number) {\n";
  const auto cases = read_cases(m);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    out += "    case " + std::to_string(cases[i].first) + ":\n";
    // The branches of one oneof share their call.
    if (i + 1 < cases.size() && cases[i + 1].second == cases[i].second) continue;
    out += "      return " + cases[i].second + ";\n";
  }
  out +=
      "    default:\n      return wire::skip_field(reader, number, wire_type, budget);\n  }\n}\n\n";
}

// The operations that only hand the message to the wire runtime's generic forms.
void write_runtime_forwarders(std::string& out, const MessageModel& m) {
  const std::string& name = m.cpp_name;
  out += "DecodeStatus " + name +
         "::read_embedded(MessageReader& reader, std::uint32_t budget) {\n"
         "  return wire::read_embedded(*this, reader, budget);\n}\n\n";
  out += "std::expected<" + name + ", MessageDecodeError> " + name +
         "::decode(MessageReader& reader) {\n  return wire::decode<" + name + ">(reader);\n}\n\n";
  out += "void " + name +
         "::write_fields(MessageSink& sink) const { wire::write_fields(*this, sink); }\n\n";
  out += "std::vector<std::uint8_t> " + name +
         "::encode_to_bytes() const { return wire::encode_to_bytes(*this); }\n\n";
  out += "std::expected<void, MessageEncodeError> " + name +
         "::encode_checked(MessageSink& sink) const {\n  return wire::encode_checked(*this, "
         "sink);\n}\n\n";
}

void write_message(std::string& out, const MessageModel& m) {
  write_path_table(out, m);
  for (const auto& o : m.oneofs) write_union(out, m, o);
  const std::vector<Slot> slots = encoding_order(m);
  write_encoded_size(out, m, slots);
  write_fields_before(out, m, slots);
  write_read_field(out, m);
  write_runtime_forwarders(out, m);
}

// The registry's entry point for a message type, defined beside the type's operations so that
// the registry itself needs none of the message headers.
std::string transcoder_name(const MessageModel& m) {
  std::string ns_tail = m.ns.substr(m.ns.rfind(':') + 1);
  return "transcode_" + ns_tail + "_" + m.cpp_name;
}

const char* const kTranscoderSignature =
    "std::expected<std::vector<std::uint8_t>, MessageDecodeError> $(std::span<const std::uint8_t> "
    "bytes)";

std::string transcoder_declaration(const MessageModel& m) {
  std::string text = kTranscoderSignature;
  text.replace(text.find('$'), 1, transcoder_name(m));
  return text;
}

}  // namespace

std::string write_source(const SchemaModel& model, const FileModel& file,
                         const std::vector<const MessageModel*>& messages, int part) {
  std::string out = "// Generated by protoc-gen-wendle from " + file.file->name();
  if (file.parts > 1)
    out += " (part " + std::to_string(part) + " of " + std::to_string(file.parts) + ")";
  out += ". Do not edit.\n";
  out += "#include \"" + model.options.include_dir + "/" + file.base + ".hpp\"\n\n";
  out += "#include \"protocol/message_codec.hpp\"\n\n";
  // Each message's table of decode error path entries (constexpr, so local to this file)
  // precedes the definitions of its operations.
  out += "namespace " + file.ns + " {\n\n";
  for (const auto* m : messages) write_message(out, *m);
  out += "}  // namespace " + file.ns + "\n\n";
  out += "namespace wendle::protocol::message_registry {\n\n";
  for (const auto* m : messages) {
    out += transcoder_declaration(*m) + " {\n  return wire::transcode<::" + m->ns +
           "::" + m->cpp_name + ">(bytes);\n}\n\n";
  }
  out += "}  // namespace wendle::protocol::message_registry\n";
  (void)model;
  return out;
}

std::string write_registry_source(const SchemaModel& model) {
  std::vector<const MessageModel*> all;
  for (const auto& [descriptor, m] : model.messages) all.push_back(&m);
  std::sort(all.begin(), all.end(),
            [](const auto* a, const auto* b) { return a->full_name < b->full_name; });

  std::string out = "// Generated by protoc-gen-wendle. Do not edit.\n";
  out += "#include <algorithm>\n\n";
  out +=
      "#include <cstdint>\n#include <expected>\n#include <iterator>\n#include <span>\n#include "
      "<vector>\n\n";
  out += "#include \"protocol/message_type.hpp\"\n#include \"protocol/method_info.hpp\"\n\n";
  out +=
      "// Defined beside each message type's operations.\nnamespace "
      "wendle::protocol::message_registry {\n";
  for (const auto* m : all) out += transcoder_declaration(*m) + ";\n";
  out += "}  // namespace wendle::protocol::message_registry\n\n";
  out += "namespace wendle::protocol {\nnamespace {\n\n";
  out += "// Sorted by full name.\nconstexpr MessageType message_type_table[] = {\n";
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto* m = all[i];
    position[m->full_name] = i;
    out += "    {" + quoted(m->full_name) + ", " + quoted(m->type_name) +
           ", &message_registry::" + transcoder_name(*m) + "},\n";
  }
  out += "};\n\n";
  out += "constexpr MethodInfo method_table[] = {\n";
  for (const auto* service : model.services) {
    for (int i = 0; i < service->method_count(); ++i) {
      const auto* method = service->method(i);
      const std::string path = "/" + service->full_name() + "/" + method->name();
      out += "    {" + quoted(path) + ", " + quoted(service->name()) + ", " +
             quoted(method->name()) + ", &message_type_table[" +
             std::to_string(position.at(method->input_type()->full_name())) +
             "], &message_type_table[" +
             std::to_string(position.at(method->output_type()->full_name())) + "], " +
             (method->server_streaming() ? "MethodKind::server_streaming" : "MethodKind::unary") +
             "},\n";
    }
  }
  out += "};\n\n}  // namespace\n\n";
  out += "std::span<const MessageType> message_types() noexcept { return message_type_table; }\n\n";
  out += "const MessageType* find_message_type(std::string_view full_name) noexcept {\n";
  out +=
      "  const auto it = std::lower_bound(std::begin(message_type_table), "
      "std::end(message_type_table), full_name,\n";
  out +=
      "                                   [](const MessageType& type, std::string_view name) { "
      "return type.full_name < name; });\n";
  out +=
      "  return it != std::end(message_type_table) && it->full_name == full_name ? &*it : "
      "nullptr;\n}\n\n";
  out += "std::span<const MethodInfo> sidecar_methods() noexcept { return method_table; }\n\n";
  out += "}  // namespace wendle::protocol\n";
  return out;
}

std::string write_methods_header(const SchemaModel& model) {
  std::string out = "// Generated by protoc-gen-wendle. Do not edit.\n";
  out += "// The methods of the protocol's services as types: request, reply, path and kind.\n";
  out += "#pragma once\n\n#include <string_view>\n\n#include \"" + model.options.include_dir +
         "/all.hpp\"\n";
  out += "#include \"protocol/method_info.hpp\"\n\n";
  out += "namespace wendle::protocol::v2::rpc {\n\n";
  for (const auto* service : model.services) {
    out += "struct " + service->name() + " {\n";
    out += "  static constexpr std::string_view name = " + quoted(service->full_name()) + ";\n";
    for (int i = 0; i < service->method_count(); ++i) {
      const auto* method = service->method(i);
      out += "  struct " + method->name() + " {\n";
      out += "    using Request = " +
             message_ref(model, method->input_type(), "wendle::protocol::v2::rpc") + ";\n";
      out += "    using Reply = " +
             message_ref(model, method->output_type(), "wendle::protocol::v2::rpc") + ";\n";
      out += "    static constexpr std::string_view path = " +
             quoted("/" + service->full_name() + "/" + method->name()) + ";\n";
      out += std::string{"    static constexpr MethodKind kind = "} +
             (method->server_streaming() ? "MethodKind::server_streaming" : "MethodKind::unary") +
             ";\n";
      out += "  };\n";
    }
    out += "};\n\n";
  }
  out += "}  // namespace wendle::protocol::v2::rpc\n";
  return out;
}

}  // namespace wendle::protogen
