/*
 * Checks the process-wide sidecar descriptor pool: lookup by name, sharing between threads, and
 * what it keeps. The lookup, concurrency and comment tests use the shared pool, while the death
 * test hands its own bytes to the builder, so a bad set never touches that pool.
 */
#include "editor/codec/schema_pool.hpp"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <thread>
#include <vector>

namespace wendle::editor::codec {
namespace {

TEST(SidecarSchemaPool, FindsMessagesByTheirOwnNameOnly) {
  const auto* found = find_sidecar_message("DtoEditorTextPreflightRequest");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->full_name(), "kelvor.sidecar.v2.DtoEditorTextPreflightRequest");
  // The lookup takes the name without its package: the full name of AgentRun finds nothing here,
  // though the pool itself knows it.
  for (const char* name : {"DtoEditorTextPreflightRequestX", "dtoEditorTextPreflightRequest",
                           "TaskState", "TaskService", "kelvor.sidecar.v2.AgentRun", ""}) {
    EXPECT_EQ(find_sidecar_message(name), nullptr) << name;
  }
}

TEST(SidecarSchemaPool, EightConcurrentFirstCallersShareOnePool) {
  constexpr int kCallers = 8;
  std::barrier start{kCallers};
  std::vector<const google::protobuf::DescriptorPool*> seen(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      // No thread goes on until all eight have arrived, so the calls overlap as closely as
      // possible.
      start.arrive_and_wait();
      // Each thread writes only its own element, and the joins come before the reads, so no lock
      // is needed.
      seen[i] = &sidecar_schema_pool();
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(std::set(seen.begin(), seen.end()).size(), 1u);
  EXPECT_NE(seen[0]->FindMessageTypeByName("kelvor.sidecar.v2.AgentRun"), nullptr);
}

// The comments stay in the carried set; the pool, held for the process's life, keeps none.
TEST(SidecarSchemaPool, KeepsNoComments) {
  const auto* file = sidecar_schema_pool().FindFileByName("kelvor/sidecar/v2/models.proto");
  ASSERT_NE(file, nullptr);
  google::protobuf::FileDescriptorProto copy;
  // This copies source info only if the file has some, so an unset field means none was kept.
  file->CopySourceCodeInfoTo(&copy);
  EXPECT_FALSE(copy.has_source_code_info());
  EXPECT_NE(find_sidecar_message("DtoEditorTextPreflightRequest"), nullptr);
}

TEST(SidecarSchemaPoolDeathTest, ACorruptSetStopsTheProcess) {
  // The statement runs in a child process, whose stderr must match the message.
  EXPECT_DEATH((void)build_sidecar_schema_pool("\x0a\xff\x01 not a descriptor set"),
               "compiled sidecar descriptor invalid");
  // Decodes, but imports a file the set does not hold.
  google::protobuf::FileDescriptorSet unlinked;
  auto* file = unlinked.add_file();
  file->set_name("lonely.proto");
  file->add_dependency("missing.proto");
  EXPECT_DEATH((void)build_sidecar_schema_pool(unlinked.SerializeAsString()),
               "compiled sidecar descriptor invalid");
}

}  // namespace
}  // namespace wendle::editor::codec
