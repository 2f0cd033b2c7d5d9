/*
 * Walks every message of the schema package, nested ones included, and tallies what bridge_option
 * returns for shapes, required fields and literals. The embedded descriptor set supplies only the
 * file names; the descriptors themselves come from sidecar_schema_pool. The totals are exact, so a
 * schema change that adds a message or alters an option has to update them here.
 */
#include "carried_option_values.hpp"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "editor/codec/bridge_options.hpp"
#include "editor/codec/schema_pool.hpp"
#include "protocol/descriptor_set.hpp"

namespace wendle::editor::codec::testing {

namespace pb = google::protobuf;

void expect_carried_option_values() {
  pb::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(std::string{protocol::sidecar_descriptor_set()}));
  std::map<int, int> shapes;
  int messages = 0, required = 0, restricted = 0;
  std::string degrees;
  // A std::function rather than auto, so that the lambda can call itself by name for nested types.
  const std::function<void(const pb::Descriptor&)> count = [&](const pb::Descriptor& message) {
    ++messages;
    const auto shape = bridge_option(message.options(), "bridge_shape");
    ++shapes[std::get<std::int32_t>(shape)];
    for (int i = 0; i < message.field_count(); ++i) {
      const auto& field = *message.field(i);
      if (std::get<bool>(bridge_option(field.options(), "bridge_required"))) ++required;
      const auto literals =
          std::get<std::string>(bridge_option(field.options(), "bridge_literals"));
      if (!literals.empty()) ++restricted;
      if (message.name() == "DtoEditorPageMutationRequest5" && field.name() == "degrees")
        degrees = literals;
    }
    // Nested types include the entry message protobuf makes for each map field, so those count as
    // messages too.
    for (int i = 0; i < message.nested_type_count(); ++i) count(*message.nested_type(i));
  };
  for (const auto& file_proto : set.file()) {
    const auto* file = sidecar_schema_pool().FindFileByName(file_proto.name());
    ASSERT_NE(file, nullptr);
    // Files of other packages may be in the set as imports and stay out of the totals.
    if (file->package() != "kelvor.sidecar.v2") continue;
    for (int i = 0; i < file->message_type_count(); ++i) count(*file->message_type(i));
  }
  // The shape counts below add up to this number: 358 + 154 + 62 + 28 + 7 + 1 = 610.
  EXPECT_EQ(messages, 610);
  // Object (set or by default), list, tuple, union, map, null; scalar is never used.
  EXPECT_EQ(shapes, (std::map<int, int>{{0, 358}, {1, 154}, {2, 62}, {3, 28}, {4, 7}, {5, 1}}));
  EXPECT_EQ(required, 1217);
  EXPECT_EQ(restricted, 182);
  EXPECT_EQ(degrees, "[90]");
}

}  // namespace wendle::editor::codec::testing
