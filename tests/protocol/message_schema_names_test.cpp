// Every generated message type carries its full schema name, and that name leads, in the carried
// descriptor set, to the message whose fields the type holds.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "protocol/descriptor_set.hpp"
#include "protocol/messages/fields.hpp"

namespace wendle::protocol {
namespace {

// The field numbers a struct holds: each field's, and each branch's of each oneof.
class HeldNumbers {
 public:
  template <class Member>
  void field(int number, const Member&) {
    numbers_.insert(number);
  }
  template <int... Numbers, class Union>
  void oneof(const Union&) {
    (numbers_.insert(Numbers), ...);
  }
  const std::set<int>& numbers() const { return numbers_; }

 private:
  std::set<int> numbers_;
};

std::set<int> schema_numbers(const google::protobuf::Descriptor& type) {
  std::set<int> numbers;
  for (int i = 0; i < type.field_count(); ++i) numbers.insert(type.field(i)->number());
  return numbers;
}

TEST(MessageSchemaNames, EveryMessageTypeNamesItsOwnMessageOfTheCarriedSchema) {
  google::protobuf::FileDescriptorSet set;
  const auto bytes = sidecar_descriptor_set();
  ASSERT_TRUE(set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  google::protobuf::DescriptorPool pool;
  for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr);

  for_each_message_type<0, 1>([&]<class M>(std::string_view listed_name) {
    const std::string name{M::kSchemaName};
    EXPECT_EQ(name, listed_name);
    const auto* type = pool.FindMessageTypeByName(name);
    ASSERT_NE(type, nullptr) << name << " is not a message of the carried schema";
    EXPECT_EQ(type->full_name(), name);
    HeldNumbers held;
    visit_fields(M{}, held);
    EXPECT_EQ(held.numbers(), schema_numbers(*type)) << name;
  });
}

}  // namespace
}  // namespace wendle::protocol
