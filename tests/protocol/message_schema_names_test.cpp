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

// The checks of one type, compiled once rather than once for each message type: the name it
// carries is the one it is listed under, names a message of the schema, and that message has the
// fields the type holds.
void check_schema_name(const google::protobuf::DescriptorPool& pool, std::string_view listed_name,
                       std::string_view schema_name, const std::set<int>& held) {
  const std::string name{schema_name};
  EXPECT_EQ(name, listed_name);
  const auto* type = pool.FindMessageTypeByName(name);
  ASSERT_NE(type, nullptr) << name << " is not a message of the carried schema";
  EXPECT_EQ(type->full_name(), name);
  EXPECT_EQ(held, schema_numbers(*type)) << name;
}

TEST(MessageSchemaNames, EveryMessageTypeNamesItsOwnMessageOfTheCarriedSchema) {
  google::protobuf::FileDescriptorSet set;
  const auto bytes = sidecar_descriptor_set();
  ASSERT_TRUE(set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  google::protobuf::DescriptorPool pool;
  for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr);

  for_each_message_type<0, 1>([&]<class M>(std::string_view listed_name) {
    HeldNumbers held;
    visit_fields(M{}, held);
    check_schema_name(pool, listed_name, M::kSchemaName, held.numbers());
  });
}

}  // namespace
}  // namespace wendle::protocol
