// The by-name registry holds every message type of the carried schema, and the method table
// every method of its services, as the descriptor set declares them.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>

#include "protocol/descriptor_set.hpp"
#include "protocol/message_type.hpp"
#include "protocol/messages/methods.hpp"
#include "protocol/method_info.hpp"

namespace {

using google::protobuf::Descriptor;
using namespace wendle::protocol;

// Rebuilds the schema before each test from the descriptor bytes the library carries, in a pool of
// the test's own. Both tests then compare the library's tables, the message registry and the
// method table, with what that pool declares.
class CarriedSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    google::protobuf::FileDescriptorSet set;
    const auto bytes = sidecar_descriptor_set();
    ASSERT_TRUE(set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    // BuildFile returns null when an import is not yet in the pool, so the set must list a file
    // after those it imports. A fatal failure here also keeps the test body from running.
    for (const auto& file : set.file()) ASSERT_NE(pool_.BuildFile(file), nullptr);
  }
  // Owns the descriptors the tests look up; those pointers end with the fixture.
  google::protobuf::DescriptorPool pool_;
};

// Drops each '_' and '.' and raises the letter after it, and the first letter too. Other
// characters stay as they are, so inner capitals survive: "TaskEvent" is unchanged and
// "Selection_quadTuple" becomes "SelectionQuadTuple".
std::string upper_camel(const std::string& name) {
  std::string out;
  bool raise = true;
  for (const char c : name) {
    if (c == '_' || c == '.') {
      raise = true;
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    out += raise ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    raise = false;
  }
  return out;
}

TEST_F(CarriedSchema, EveryMessageTypeIsRegisteredUnderItsFullName) {
  std::set<std::string> schema_types;
  // A std::function, because the lambda calls itself by name to reach messages nested at any
  // depth.
  std::function<void(const Descriptor*)> add = [&](const Descriptor* type) {
    schema_types.insert(type->full_name());
    for (int i = 0; i < type->nested_type_count(); ++i) add(type->nested_type(i));
  };
  const auto* file = pool_.FindFileByName("kelvor/sidecar/v2/common.proto");
  ASSERT_NE(file, nullptr);
  for (const auto* name : {"common", "bridge", "models", "tasks", "resources", "agent",
                           "annotations", "conversion", "editing", "lifecycle", "optional_content",
                           "pages", "reading", "sessions", "watermark_ai", "watermarks"}) {
    // A schema file missing from the list above adds nothing to schema_types, so its registered
    // types would show up as extras below.
    const auto* schema_file =
        pool_.FindFileByName(std::string{"kelvor/sidecar/v2/"} + name + ".proto");
    ASSERT_NE(schema_file, nullptr) << name;
    for (int i = 0; i < schema_file->message_type_count(); ++i) add(schema_file->message_type(i));
  }
  // Counted before Any joins the set: the registry holds that type besides the 610 of the sidecar
  // package.
  EXPECT_EQ(schema_types.size(), 610u);
  schema_types.insert("google.protobuf.Any");

  std::set<std::string> registered;
  for (const auto& type : message_types()) registered.insert(std::string{type.full_name});
  // Comparing whole sets fails on a missing name as well as on an extra one.
  EXPECT_EQ(registered, schema_types);

  const auto* nested =
      find_message_type("kelvor.sidecar.v2.DtoEditorEditableTextUnitSelection_quadTuple");
  // Stops here on null, since the next line reads through the pointer.
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->type_name, "DtoEditorEditableTextUnitSelectionQuadTuple");
  EXPECT_EQ(find_message_type("kelvor.sidecar.v2.TaskEvent")->type_name, "TaskEvent");
  EXPECT_EQ(find_message_type("kelvor.sidecar.v2.NoSuchMessage"), nullptr);
  for (const auto& type : message_types()) {
    const std::string name{type.full_name};
    // Skips names outside the package, such as Any. The 18 below is the length of this prefix and
    // has to change with it.
    if (name.starts_with("kelvor.sidecar.v2.")) {
      EXPECT_EQ(type.type_name, upper_camel(name.substr(18))) << name;
    }
  }
}

// Walks the table and looks each row up in the schema, then checks the totals, so that a method
// absent from the table is noticed too.
TEST_F(CarriedSchema, TheMethodTableHoldsTheNinetyMethodsOfTheFourteenServices) {
  int methods = 0;
  std::set<std::string> services;
  const auto table = sidecar_methods();
  for (const auto& info : table) {
    const auto* service = pool_.FindServiceByName("kelvor.sidecar.v2." + std::string{info.service});
    ASSERT_NE(service, nullptr) << info.service;
    const auto* method = service->FindMethodByName(std::string{info.method});
    ASSERT_NE(method, nullptr) << info.method;
    EXPECT_EQ(info.path,
              "/kelvor.sidecar.v2." + std::string{info.service} + "/" + std::string{info.method});
    // The two sides describe messages with different classes, so they are matched by full name.
    EXPECT_EQ(info.request->full_name, method->input_type()->full_name());
    EXPECT_EQ(info.reply->full_name, method->output_type()->full_name());
    // Compares two truth values, so a row wrongly marked as streaming fails just like one wrongly
    // left unmarked.
    EXPECT_EQ(info.kind == MethodKind::server_streaming, method->server_streaming()) << info.path;
    services.insert(std::string{info.service});
    ++methods;
  }
  // Counts rows, while the set below counts distinct service names.
  EXPECT_EQ(methods, 90);
  EXPECT_EQ(services.size(), 14u);

  using WatchTask = v2::rpc::TaskService::WatchTask;
  // These three are settled at compile time: a wrong type or kind breaks the build, not the test
  // run.
  static_assert(std::is_same_v<WatchTask::Request, v2::WatchTaskRequest>);
  static_assert(std::is_same_v<WatchTask::Reply, v2::TaskEvent>);
  static_assert(WatchTask::kind == MethodKind::server_streaming);
  EXPECT_EQ(WatchTask::path, "/kelvor.sidecar.v2.TaskService/WatchTask");
}

}  // namespace
