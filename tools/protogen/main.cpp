// protoc-gen-wendle: the protoc plugin that generates the program's protocol message code.
//
//   protoc --plugin=protoc-gen-wendle=<this> --wendle_out=<dir> [--wendle_opt=<options>] <files>
//
// Options, separated by commas: parts=<file base name>:<count>; structs_only (only the headers,
// all.hpp and fields.hpp, for schemas whose structs are walked and never encoded);
// namespace=<C++ namespace> (for packages other than the protocol's); include_dir=<folder>
// (where the generated headers are included from; "protocol/messages" unless given).
//
// For every schema file it writes <base>.hpp (enums and one value struct per message) and the
// definitions of the message operations, as <base>.cpp or, for a file named in `parts`, as
// <base>_1.cpp ... <base>_N.cpp so that a large file compiles in parallel. Files outside the
// request whose messages the schema uses (google/protobuf/any.proto) are generated the same way.
// It also writes all.hpp (every header), methods.hpp (the methods as types) and registry.cpp
// (message types by name and the method table), and fields.hpp, which lists every message's
// fields for a visitor (walked by the payload codec and by tests).
#include <google/protobuf/compiler/code_generator.h>
#include <google/protobuf/compiler/plugin.h>
#include <google/protobuf/io/zero_copy_stream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "field_visitor_writer.hpp"
#include "header_writer.hpp"
#include "schema_model.hpp"
#include "source_writer.hpp"

namespace wendle::protogen {
namespace {

using google::protobuf::compiler::CodeGenerator;
using google::protobuf::compiler::GeneratorContext;

void emit(GeneratorContext* context, const std::string& name, const std::string& text) {
  std::unique_ptr<google::protobuf::io::ZeroCopyOutputStream> stream{context->Open(name)};
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    void* buffer;
    int size;
    if (!stream->Next(&buffer, &size)) return;
    const std::size_t chunk = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, data, chunk);
    data += chunk;
    left -= chunk;
    if (chunk < static_cast<std::size_t>(size)) stream->BackUp(size - static_cast<int>(chunk));
  }
}

// "parts=models:8,parts=other:2,structs_only,...": the options above.
[[nodiscard]] base::Result<ModelOptions> parse_parameter(const std::string& parameter) {
  ModelOptions options;
  std::size_t start = 0;
  while (start < parameter.size()) {
    std::size_t end = parameter.find(',', start);
    if (end == std::string::npos) end = parameter.size();
    const std::string item = parameter.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    if (item == "structs_only") {
      options.structs_only = true;
      continue;
    }
    if (item.starts_with("namespace=")) {
      options.other_namespace = item.substr(10);
      continue;
    }
    if (item.starts_with("include_dir=")) {
      options.include_dir = item.substr(12);
      continue;
    }
    if (!item.starts_with("parts=")) return base::fail("unknown option: " + item);
    const std::string value = item.substr(6);
    const auto colon = value.find(':');
    if (colon == std::string::npos)
      return base::fail("parts wants <file base name>:<count>: " + item);
    const int count = std::atoi(value.c_str() + colon + 1);
    if (count < 1 || count > 64) return base::fail("parts count out of range: " + item);
    options.parts[value.substr(0, colon)] = count;
  }
  return options;
}

// Splits a file's messages into `parts` runs of about equal generated size.
std::vector<std::vector<const MessageModel*>> split(const FileModel& file) {
  std::vector<std::vector<const MessageModel*>> out(static_cast<std::size_t>(file.parts));
  int total = 0;
  for (const auto* m : file.messages) total += m->weight;
  int done = 0;
  for (const auto* m : file.messages) {
    const auto part =
        static_cast<std::size_t>(static_cast<long long>(done) * file.parts / std::max(total, 1));
    out[std::min(part, out.size() - 1)].push_back(m);
    done += m->weight;
  }
  return out;
}

class Generator final : public CodeGenerator {
 public:
  std::uint64_t GetSupportedFeatures() const override { return FEATURE_PROTO3_OPTIONAL; }

  bool Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                GeneratorContext* context, std::string* error) const override {
    return GenerateAll({file}, parameter, context, error);
  }

  bool GenerateAll(const std::vector<const google::protobuf::FileDescriptor*>& files,
                   const std::string& parameter, GeneratorContext* context,
                   std::string* error) const override {
    const auto options = parse_parameter(parameter);
    if (!options) {
      *error = options.error().code;
      return false;
    }
    const auto model = build_schema_model(files, *options);
    if (!model) {
      *error = model.error().code;
      return false;
    }
    generate(*model, context);
    return true;
  }

 private:
  // Writes every output of a model.
  static void generate(const SchemaModel& model, GeneratorContext* context) {
    for (const auto& file : model.files) {
      emit(context, file.base + ".hpp", write_header(model, file));
      if (model.options.structs_only) continue;
      if (file.parts == 1) {
        emit(context, file.base + ".cpp", write_source(model, file, file.messages, 1));
        continue;
      }
      const auto runs = split(file);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        emit(context, file.base + "_" + std::to_string(i + 1) + ".cpp",
             write_source(model, file, runs[i], static_cast<int>(i) + 1));
      }
    }
    emit(context, "all.hpp", write_all_header(model));
    emit(context, "fields.hpp", write_field_visitor_header(model));
    if (model.options.structs_only) return;
    emit(context, "methods.hpp", write_methods_header(model));
    emit(context, "registry.cpp", write_registry_source(model));
  }
};

}  // namespace
}  // namespace wendle::protogen

int main(int argc, char* argv[]) {
  wendle::protogen::Generator generator;
  return google::protobuf::compiler::PluginMain(argc, argv, &generator);
}
