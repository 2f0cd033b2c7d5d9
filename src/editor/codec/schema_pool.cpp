#include "editor/codec/schema_pool.hpp"

#include <google/protobuf/descriptor.pb.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "protocol/descriptor_set.hpp"

namespace wendle::editor::codec {
namespace {

namespace pb = google::protobuf;

// Keeps libprotobuf's own error lines off stderr: a failure is reported once, as a whole.
class SilentErrors final : public pb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string&, const std::string&, const pb::Message*, ErrorLocation,
                const std::string&) override {}
};

[[noreturn]] void descriptor_invalid() {
  std::fputs("compiled sidecar descriptor invalid\n", stderr);
  std::abort();
}

}  // namespace

std::unique_ptr<const pb::DescriptorPool> build_sidecar_schema_pool(
    std::string_view descriptor_set) {
  pb::FileDescriptorSet set;
  if (!set.ParseFromArray(descriptor_set.data(), static_cast<int>(descriptor_set.size())))
    descriptor_invalid();
  // Each file comes after the files it imports, so building them in order links every name.
  auto pool = std::make_unique<pb::DescriptorPool>();
  SilentErrors errors;
  for (auto& file : *set.mutable_file()) {
    // A pool keeps a copy of the comments of every file it builds, four fifths of its memory
    // (3.7 of 4.7 MB for the carried schema, held for the process's life), and the codec reads
    // none of them: the comments stay in the carried set, for whoever reads the schema there.
    file.clear_source_code_info();
    if (pool->BuildFileCollectingErrors(file, &errors) == nullptr) descriptor_invalid();
  }
  return pool;
}

const pb::DescriptorPool& sidecar_schema_pool() {
  static std::once_flag once;
  static std::unique_ptr<const pb::DescriptorPool> pool;
  std::call_once(once,
                 [] { pool = build_sidecar_schema_pool(protocol::sidecar_descriptor_set()); });
  return *pool;
}

const pb::Descriptor* find_sidecar_message(std::string_view name) {
  std::string full_name{kSidecarPackagePrefix};
  full_name += name;
  return sidecar_schema_pool().FindMessageTypeByName(full_name);
}

}  // namespace wendle::editor::codec
