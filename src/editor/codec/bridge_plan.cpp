/*
 * Turns the descriptors of a pool into the plans that the JSON conversions follow.
 * BridgePlans::build starts from the types of the struct table, and PlanMaker follows their
 * message fields, so nested types and map entries get plans as well. Plans point to one another
 * and into the struct table, which must therefore outlive them. The index by name is filled last,
 * once every plan is complete.
 */
#include "editor/codec/bridge_plan.hpp"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "editor/codec/bridge_options.hpp"

namespace wendle::editor::codec {
namespace {

namespace pb = google::protobuf;

FieldKind kind_of(const pb::FieldDescriptor& field) {
  switch (field.type()) {
    case pb::FieldDescriptor::TYPE_DOUBLE:
      return FieldKind::double_;
    case pb::FieldDescriptor::TYPE_FLOAT:
      return FieldKind::float_;
    case pb::FieldDescriptor::TYPE_INT64:
      return FieldKind::int64;
    case pb::FieldDescriptor::TYPE_UINT64:
      return FieldKind::uint64;
    case pb::FieldDescriptor::TYPE_INT32:
      return FieldKind::int32;
    case pb::FieldDescriptor::TYPE_FIXED64:
      return FieldKind::fixed64;
    case pb::FieldDescriptor::TYPE_FIXED32:
      return FieldKind::fixed32;
    case pb::FieldDescriptor::TYPE_BOOL:
      return FieldKind::bool_;
    case pb::FieldDescriptor::TYPE_STRING:
      return FieldKind::string;
    case pb::FieldDescriptor::TYPE_GROUP:
    case pb::FieldDescriptor::TYPE_MESSAGE:
      return FieldKind::message;
    case pb::FieldDescriptor::TYPE_BYTES:
      return FieldKind::bytes;
    case pb::FieldDescriptor::TYPE_UINT32:
      return FieldKind::uint32;
    case pb::FieldDescriptor::TYPE_ENUM:
      return FieldKind::enum_;
    case pb::FieldDescriptor::TYPE_SFIXED32:
      return FieldKind::sfixed32;
    case pb::FieldDescriptor::TYPE_SFIXED64:
      return FieldKind::sfixed64;
    case pb::FieldDescriptor::TYPE_SINT32:
      return FieldKind::sint32;
    case pb::FieldDescriptor::TYPE_SINT64:
      return FieldKind::sint64;
  }
  // Reached only for a type number that the cases above do not list.
  return FieldKind::bytes;
}

// Records the struct's members and ties each to the field of its number.
void link_members(MessagePlan& plan) {
  plan.entry->layout(plan.members);
  plan.member_of_field.assign(plan.fields.size(), -1);
  for (std::size_t i = 0; i < plan.members.size(); ++i) {
    MemberSlot& member = plan.members[i];
    member.field = plan.field(member.number);
    // A struct member whose number the schema lacks keeps a null field and marks the whole plan,
    // but the other members are still linked.
    if (member.field == nullptr) {
      plan.members_planned = false;
      continue;
    }
    // The pointer's offset in plan.fields is the field's index. With fields 1, 2, 5 and members
    // numbered 5, 1 the table becomes [1, -1, 0]: field 2 has no member.
    plan.member_of_field[static_cast<std::size_t>(member.field - plan.fields.data())] =
        static_cast<std::int32_t>(i);
  }
  plan.members_by_name.resize(plan.members.size());
  std::iota(plan.members_by_name.begin(), plan.members_by_name.end(), 0u);
  // Must stay ahead of the sort, which reads the field of each member and would follow a null
  // pointer. The indices then remain in member order.
  if (!plan.members_planned) return;  // written neither as an object nor as a tuple
  std::sort(plan.members_by_name.begin(), plan.members_by_name.end(),
            [&](std::uint32_t a, std::uint32_t b) {
              return plan.members[a].field->json_name < plan.members[b].field->json_name;
            });
}

// Makes the plan of each type once, the types its fields lead to first (a type that leads back
// to itself gets the plan that is being made).
class PlanMaker {
 public:
  PlanMaker(const pb::DescriptorPool& pool, const StructTable& structs,
            std::vector<std::unique_ptr<MessagePlan>>& plans)
      : options_{pool}, structs_{structs}, plans_{plans} {}

  const MessagePlan& plan_of(const pb::Descriptor& message) {
    if (const auto it = made_.find(&message); it != made_.end()) return *it->second;
    // Each plan has its own allocation, so its address holds while the vector grows during the
    // recursion below.
    auto& plan = *plans_.emplace_back(std::make_unique<MessagePlan>());
    // Entered before the fields are planned: a type that contains itself finds this plan on the
    // way down, where it would otherwise recurse without end.
    made_.emplace(&message, &plan);
    plan.full_name = message.full_name();
    plan.shape = static_cast<BridgeShape>(options_.shape(message));
    if (const auto it = structs_.find(plan.full_name); it != structs_.end())
      plan.entry = &it->second;
    std::vector<const pb::FieldDescriptor*> fields;
    for (int i = 0; i < message.field_count(); ++i) fields.push_back(message.field(i));
    std::sort(fields.begin(), fields.end(),
              [](const auto* a, const auto* b) { return a->number() < b->number(); });
    std::vector<FieldPlan> field_plans;
    field_plans.reserve(fields.size());
    for (const auto* field : fields) field_plans.push_back(field_plan(*field));
    plan.fields = std::move(field_plans);
    const std::uint32_t highest = plan.fields.empty() ? 0 : plan.fields.back().number;
    // Maps a field number to its index, -1 where there is none: fields 1, 2, 5 give [-1, 0, 1, -1,
    // -1, 2]. A type without fields gets the single slot 0. The size follows the highest number,
    // not the count, so one very high number makes a large table.
    plan.index_by_number.assign(highest + 1, -1);
    for (std::size_t i = 0; i < plan.fields.size(); ++i)
      plan.index_by_number[plan.fields[i].number] = static_cast<std::int32_t>(i);
    // Comes after the fields are in place because the members keep pointers into plan.fields; that
    // vector must not be changed afterwards.
    if (plan.entry != nullptr && plan.entry->layout != nullptr) link_members(plan);
    return plan;
  }

 private:
  FieldPlan field_plan(const pb::FieldDescriptor& field) {
    FieldPlan plan;
    plan.number = static_cast<std::uint32_t>(field.number());
    plan.kind = kind_of(field);
    plan.is_map = field.is_map();
    // Protobuf reports a map field as repeated too, so maps are excluded here.
    plan.is_list = field.is_repeated() && !plan.is_map;
    plan.has_presence = field.has_presence();
    plan.required = options_.required(field);
    plan.json_name = field.json_name();
    plan.literals = LiteralList::parse(options_.literals(field));
    // The plan returned may still be unfinished when the type leads back to itself, so only its
    // address is taken here.
    if (field.message_type() != nullptr) plan.message = &plan_of(*field.message_type());
    if (plan.is_map) {
      plan.string_keys =
          field.message_type()->map_key()->type() == pb::FieldDescriptor::TYPE_STRING;
      // The entry type's plan is complete here: an entry never leads back to itself.
      if (const auto* value = field.message_type()->FindFieldByName("value"); value != nullptr)
        plan.map_value = plan.message->field(static_cast<std::uint32_t>(value->number()));
    }
    return plan;
  }

  BridgeOptionReader options_;
  const StructTable& structs_;
  std::vector<std::unique_ptr<MessagePlan>>& plans_;
  // Keyed by descriptor, so a type reached through several fields shares one plan; it holds
  // unfinished plans as well.
  std::map<const pb::Descriptor*, const MessagePlan*> made_;
};

}  // namespace

base::Result<BridgePlans> BridgePlans::build(const pb::DescriptorPool& pool,
                                             const StructTable& structs) {
  // The maker appends to this object's list. Returning it moves the owning pointers, not the
  // plans, so the links between plans stay valid.
  BridgePlans plans;
  PlanMaker maker{pool, structs, plans.plans_};
  for (const auto& [full_name, entry] : structs) {
    const pb::Descriptor* message = pool.FindMessageTypeByName(std::string{full_name});
    if (message == nullptr)
      return base::fail("the schema has no message " + std::string{full_name});
    (void)maker.plan_of(*message);
  }
  // Covers the types reached only through fields too; those have no entry unless the struct table
  // lists them.
  for (const auto& plan : plans.plans_) plans.by_name_.emplace(plan->full_name, plan.get());
  return plans;
}

// Expects the full name with its package, as descriptors give it; an unknown name gives null.
const MessagePlan* BridgePlans::find(std::string_view full_name) const {
  const auto it = by_name_.find(full_name);
  return it != by_name_.end() ? it->second : nullptr;
}

}  // namespace wendle::editor::codec
