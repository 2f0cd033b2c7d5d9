// Checks with libprotobuf's generated classes of the schema linked in: the option values read the
// same, and libprotobuf's DynamicMessage, walked by reflection under options read anew at every
// use, gives the same JSON as the codec's struct walk on large real messages.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "carried_option_values.hpp"
#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/codec/bridge_options.hpp"
#include "editor/codec/schema_pool.hpp"
#include "kelvor/sidecar/v2/models.pb.h"
#include "protocol/messages/all.hpp"
#include "sample_json.hpp"

namespace wendle::editor::codec {
namespace {

namespace pb = google::protobuf;
namespace v2 = protocol::v2;
using Json = base::JsonValue;

TEST(BridgeOptionsWithGeneratedClasses, ReadTheSameValues) {
  // libprotobuf's classes of the schema are linked in (using one pulls in its file and the bridge
  // file it imports), so the generated pool knows the bridge extensions.
  ASSERT_EQ(kelvor::sidecar::v2::NullMarker::descriptor()->file()->dependency(0)->name(),
            "kelvor/sidecar/v2/bridge.proto");
  // Without this the run below could pass while merely repeating the one made without generated
  // classes.
  ASSERT_NE(
      pb::DescriptorPool::generated_pool()->FindExtensionByName("kelvor.sidecar.v2.bridge_shape"),
      nullptr);
  testing::expect_carried_option_values();
}

// The conversion of a dynamic message by reflection, step by step as the rules read, with every
// option read anew at each use.
class DynamicRoad {
 public:
  // Messages made by the factory must be destroyed before it; to_json meets this by keeping its
  // message local while the factory is a member.
  DynamicRoad() : options_{sidecar_schema_pool()}, factory_{&sidecar_schema_pool()} {}

  // Gives no value for an unknown type, for bytes that do not parse and for any refusal further
  // down, without telling them apart.
  std::optional<Json> to_json(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    const auto* type = find_sidecar_message(name);
    if (type == nullptr) return std::nullopt;
    std::unique_ptr<pb::Message> message{factory_.GetPrototype(type)->New()};
    if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
    return this->message(*message, 0);
  }

 private:
  // Converts one message by its shape option. A refusal anywhere below travels up as an empty
  // optional, so no partly filled JSON gets out.
  std::optional<Json> message(const pb::Message& message, unsigned depth) {
    // The outermost message is at depth 0, so 49 levels pass, 0 to 48, and the next one is
    // refused.
    if (depth > 48) return std::nullopt;
    const auto& type = *message.GetDescriptor();
    std::vector<const pb::FieldDescriptor*> fields;
    for (int i = 0; i < type.field_count(); ++i) fields.push_back(type.field(i));
    // Number order decides the result below: the positions in a tuple, which member of a union
    // wins, and which field a list or map uses. Declaration order may differ from it.
    std::sort(fields.begin(), fields.end(),
              [](const auto* a, const auto* b) { return a->number() < b->number(); });
    // HasField may not be called on a repeated field, so such a field counts as set once it has an
    // element. For a singular field without presence, HasField is true only when the value differs
    // from its default.
    const auto is_set = [&](const pb::FieldDescriptor* field) {
      const auto& reflection = *message.GetReflection();
      return field->is_repeated() ? reflection.FieldSize(message, field) > 0
                                  : reflection.HasField(message, field);
    };
    switch (options_.shape(type)) {
      case 0: {
        Json object = Json::object();
        for (const auto* field : fields) {
          // Only fields with presence can be left out of an object. A repeated field or a plain
          // scalar goes on to be written even when unset, as an empty array, an empty object or
          // its default value.
          if (!is_set(field) && field->has_presence()) {
            if (options_.required(*field)) return std::nullopt;
            continue;
          }
          // The loop variable hides the method of the same name, hence this->.
          auto value = this->field(message, *field, depth);
          if (!value) return std::nullopt;
          // Keys take the schema's JSON name, lower camel case unless the schema says otherwise,
          // so preview_id becomes previewId.
          object[field->json_name()] = std::move(*value);
        }
        return object;
      }
      case 2: {
        Json items = Json::array();
        for (const auto* field : fields) {
          // Skipping an unset item would shift the later ones to wrong positions, so the whole
          // tuple is refused.
          if (!is_set(field)) return std::nullopt;
          auto value = this->field(message, *field, depth);
          if (!value) return std::nullopt;
          items.push_back(std::move(*value));
        }
        return items;
      }
      // A union leaves no wrapper in the JSON: the set field with the lowest number gives the
      // whole value, and any later set field is ignored. With none set there is nothing to write.
      case 3:
        for (const auto* field : fields) {
          if (is_set(field)) return this->field(message, *field, depth);
        }
        return std::nullopt;
      case 5:
        return Json{};
      default:
        // Lists and maps arrive here. Their lowest-numbered field stands for the whole message, so
        // an empty list message gives [] instead of an object with one key.
        if (fields.empty()) return std::nullopt;
        return this->field(message, *fields.front(), depth);
    }
  }

  // Splits a field into its values: a singular one goes straight to scalar, a repeated one becomes
  // an array and a map an object. One refused element refuses the whole field.
  std::optional<Json> field(const pb::Message& message, const pb::FieldDescriptor& field,
                            unsigned depth) {
    const auto& reflection = *message.GetReflection();
    if (!field.is_repeated()) return scalar(message, field, -1, depth);
    const int size = reflection.FieldSize(message, &field);
    // Checked before any element is converted; exactly 100,000 elements still pass.
    if (size > 100'000) return std::nullopt;
    if (field.is_map()) {
      Json object = Json::object();
      const auto* value_field = field.message_type()->FindFieldByName("value");
      if (value_field == nullptr) return std::nullopt;
      for (int i = 0; i < size; ++i) {
        // Reflection shows a map as repeated entry messages. The entry is read here directly, so
        // it adds no depth level; only a message held as its value does.
        const auto& entry = reflection.GetRepeatedMessage(message, &field, i);
        const auto* key_field = field.message_type()->map_key();
        // JSON object keys are strings, so a map with any other key type has no form here.
        if (key_field->type() != pb::FieldDescriptor::TYPE_STRING) return std::nullopt;
        auto value = scalar(entry, *value_field, -1, depth);
        if (!value) return std::nullopt;
        object[entry.GetReflection()->GetString(entry, key_field)] = std::move(*value);
      }
      return object;
    }
    Json items = Json::array();
    for (int i = 0; i < size; ++i) {
      auto value = scalar(message, field, i, depth);
      if (!value) return std::nullopt;
      items.push_back(std::move(*value));
    }
    return items;
  }

  // One value (index -1: the singular field's), then its literals.
  std::optional<Json> scalar(const pb::Message& message, const pb::FieldDescriptor& field,
                             int index, unsigned depth) {
    const auto& r = *message.GetReflection();
    const bool one = index < 0;
    std::optional<Json> value;
    // Integers of zero or more are stored unsigned, the form the JSON reader gives them, and
    // negative ones signed: 5 becomes a uint64 and -5 an int64.
    const auto integer = [](auto number) {
      return number < 0 ? Json(static_cast<std::int64_t>(number))
                        : Json(static_cast<std::uint64_t>(number));
    };
    switch (field.cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_BOOL:
        value = one ? r.GetBool(message, &field) : r.GetRepeatedBool(message, &field, index);
        break;
      case pb::FieldDescriptor::CPPTYPE_INT32:
        value =
            integer(one ? r.GetInt32(message, &field) : r.GetRepeatedInt32(message, &field, index));
        break;
      case pb::FieldDescriptor::CPPTYPE_ENUM:
        // Enums are written as their numbers, not their names.
        value = integer(one ? r.GetEnumValue(message, &field)
                            : r.GetRepeatedEnumValue(message, &field, index));
        break;
      case pb::FieldDescriptor::CPPTYPE_INT64:
        value =
            integer(one ? r.GetInt64(message, &field) : r.GetRepeatedInt64(message, &field, index));
        break;
      case pb::FieldDescriptor::CPPTYPE_UINT32:
        value = integer(one ? r.GetUInt32(message, &field)
                            : r.GetRepeatedUInt32(message, &field, index));
        break;
      case pb::FieldDescriptor::CPPTYPE_UINT64:
        value = integer(one ? r.GetUInt64(message, &field)
                            : r.GetRepeatedUInt64(message, &field, index));
        break;
      case pb::FieldDescriptor::CPPTYPE_FLOAT:
      case pb::FieldDescriptor::CPPTYPE_DOUBLE: {
        const double number =
            field.cpp_type() == pb::FieldDescriptor::CPPTYPE_FLOAT
                ? (one ? r.GetFloat(message, &field) : r.GetRepeatedFloat(message, &field, index))
                : (one ? r.GetDouble(message, &field)
                       : r.GetRepeatedDouble(message, &field, index));
        // JSON has no form for NaN or the infinities.
        if (!std::isfinite(number)) return std::nullopt;
        // A whole number within 2^53 - 1 is written as an integer, so 90.0 becomes 90 and can
        // match the literal list [90], while 2.5 stays floating. The bound also keeps both casts
        // in range. Negative zero is not below zero and becomes plain 0.
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740991.0)
          value = number < 0 ? Json(static_cast<std::int64_t>(number))
                             : Json(static_cast<std::uint64_t>(number));
        else
          value = number;
        break;
      }
      case pb::FieldDescriptor::CPPTYPE_STRING:
        if (field.type() == pb::FieldDescriptor::TYPE_BYTES) return std::nullopt;
        value = one ? r.GetString(message, &field) : r.GetRepeatedString(message, &field, index);
        break;
      case pb::FieldDescriptor::CPPTYPE_MESSAGE:
        // The only place where depth grows, so the limit counts nested messages and not arrays or
        // maps.
        value = this->message(
            one ? r.GetMessage(message, &field) : r.GetRepeatedMessage(message, &field, index),
            depth + 1);
        if (!value) return std::nullopt;
        break;
    }
    // An empty text means the field has no restriction, so it must be tested before parsing. For
    // repeated fields the check falls on each element, not on the array.
    const auto literals = options_.literals(field);
    if (!literals.empty() && !LiteralList::parse(literals).allows(*value)) return std::nullopt;
    return value;
  }

  BridgeOptionReader options_;
  pb::DynamicMessageFactory factory_;
};

// Takes one sample through both conversions: JSON to struct to JSON by the codec, and the same
// struct's encoded bytes to JSON by DynamicRoad. The name must be the schema name of T. A failed
// ASSERT leaves only this call, so the caller goes on to its next type.
template <class T>
void expect_same_json_both_roads(std::string_view name) {
  SCOPED_TRACE(name);
  const auto sample = testing::sample_json(*find_sidecar_message(name), testing::SampleFill::every);
  ASSERT_TRUE(sample.has_value());
  const auto typed = bridge_from_json<T>(name, *sample);
  ASSERT_TRUE(typed.has_value()) << sample->dump();
  const auto ours = bridge_to_json(name, *typed);
  ASSERT_TRUE(ours.has_value());
  // The output may carry members the sample lacks, so this asks only that nothing in the sample
  // was lost or changed.
  EXPECT_TRUE(testing::holds_json(*ours, *sample));
  const auto dynamic = DynamicRoad{}.to_json(name, typed->encode_to_bytes());
  ASSERT_TRUE(dynamic.has_value());
  EXPECT_TRUE(same_json(*ours, *dynamic)) << ours->dump() << "\n" << dynamic->dump();
  // Keeps the comparison from passing on a nearly empty message.
  EXPECT_GT(ours->dump().size(), 200u);
}

TEST(DynamicMessageRoad, GivesTheStructWalksJsonOnLargeMessages) {
  expect_same_json_both_roads<v2::DtoEditorPageResult>("DtoEditorPageResult");
  expect_same_json_both_roads<v2::DtoEditorTextPreviewRequest>("DtoEditorTextPreviewRequest");
  expect_same_json_both_roads<v2::DtoEditorTextPreviewResult>("DtoEditorTextPreviewResult");
  expect_same_json_both_roads<v2::DtoWatermarkAnalysis>("DtoWatermarkAnalysis");
  expect_same_json_both_roads<v2::DtoEditorAgentConversationHistory>(
      "DtoEditorAgentConversationHistory");
  expect_same_json_both_roads<v2::DtoOptionalContentState>("DtoOptionalContentState");
}

TEST(DynamicMessageRoad, RefusesWhatTheStructWalkRefuses) {
  DynamicRoad road;
  // The struct belongs to one type and the name to another; the name picks the rules, and both
  // conversions must refuse the value under them.
  const v2::DtoWatermarkResponsesDiscardremoval discarded{.status = "discarded"};
  EXPECT_FALSE(road.to_json("DtoWatermarkResponsesCancel", discarded.encode_to_bytes()));
  EXPECT_FALSE(bridge_to_json("DtoWatermarkResponsesCancel", discarded).has_value());
  // Infinity is a valid protobuf value, so the bytes parse and the refusal comes from the finite
  // check in scalar.
  const v2::TaskProgress infinite{.stage = "s", .fraction = INFINITY};
  EXPECT_FALSE(road.to_json("TaskProgress", infinite.encode_to_bytes()));
  EXPECT_FALSE(bridge_to_json("TaskProgress", infinite).has_value());
  const v2::ResourceData data{};
  EXPECT_FALSE(road.to_json("ResourceData", data.encode_to_bytes()));
  EXPECT_FALSE(bridge_to_json("ResourceData", data).has_value());
}

}  // namespace
}  // namespace wendle::editor::codec
