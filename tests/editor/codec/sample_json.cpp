/*
 * Builds a JSON payload by walking a protobuf descriptor recursively. sample_json starts a Sampler
 * on the message's own pool; message picks the JSON form by the type's shape, field wraps maps and
 * repeated fields, and scalar yields a leaf value or goes back into message one level deeper. An
 * empty optional means that no value could be made; it travels up until an object leaves out the
 * optional member concerned, or the whole call returns none.
 */
#include "sample_json.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "base/json_text_reader.hpp"
#include "editor/codec/bridge_options.hpp"

namespace wendle::editor::codec::testing {
namespace {

namespace pb = google::protobuf;

class Sampler {
 public:
  Sampler(const pb::DescriptorPool& pool, SampleFill fill) : options_{pool}, fill_{fill} {}

  std::optional<base::JsonValue> message(const pb::Descriptor& type, int depth) {
    // Ends the recursion through types that require themselves: depth 48 is still built, 49 gives
    // none.
    if (depth > 48) return std::nullopt;
    std::vector<const pb::FieldDescriptor*> fields;
    for (int i = 0; i < type.field_count(); ++i) fields.push_back(type.field(i));
    // Number order, not declaration order, decides the first union branch, the first oneof member
    // and the order of tuple items.
    std::sort(fields.begin(), fields.end(),
              [](const auto* a, const auto* b) { return a->number() < b->number(); });
    switch (options_.shape(type)) {
      case 0: {
        base::JsonValue object = base::JsonValue::object();
        std::set<const pb::OneofDescriptor*> oneofs;
        for (const auto* field : fields) {
          const bool required = options_.required(*field);
          const auto* oneof = field->real_containing_oneof();
          // A required member passes without claiming its oneof. An optional one needs
          // SampleFill::every and a depth of 0 to 8; the insert is tested last, so a member
          // skipped for those reasons claims nothing.
          if (!required && (fill_ == SampleFill::required || depth > kEveryDepth ||
                            (oneof != nullptr && !oneofs.insert(oneof).second)))
            continue;
          auto value = this->field(*field, depth);
          if (!value && required) return std::nullopt;
          if (value) object[field->json_name()] = std::move(*value);
        }
        return object;
      }
      case 2: {
        base::JsonValue items = base::JsonValue::array();
        for (const auto* field : fields) {
          // Tuple items go by position, so a missing value cannot be left out as in an object and
          // fails the whole tuple.
          auto value = this->field(*field, depth);
          if (!value) return std::nullopt;
          items.push_back(std::move(*value));
        }
        return items;
      }
      case 5:
        return base::JsonValue{};
      default:  // union, list, map, scalar: the first field
        if (fields.empty()) return std::nullopt;
        return this->field(*fields.front(), depth);
    }
  }

 private:
  std::optional<base::JsonValue> field(const pb::FieldDescriptor& field, int depth) {
    // Map fields also report themselves as repeated, so this test must come before the one that
    // makes a list.
    if (field.is_map()) {
      auto value = scalar(*field.message_type()->map_value(), depth);
      if (!value) return std::nullopt;
      return base::JsonValue::object_t{{"key", std::move(*value)}};
    }
    auto value = scalar(field, depth);
    if (!value || !field.is_repeated()) return value;
    return base::JsonValue::array_t{*value, *value};
  }

  std::optional<base::JsonValue> scalar(const pb::FieldDescriptor& field, int depth) {
    // Literals win over the declared type: the text ["a", "b"] gives "a" even for a bytes field,
    // which otherwise has no sample.
    const std::string literals = options_.literals(field);
    if (!literals.empty()) {
      auto parsed = base::parse_json_value(literals);
      if (!parsed || !parsed->is_array() || parsed->empty()) return std::nullopt;
      return parsed->front();
    }
    switch (field.type()) {
      case pb::FieldDescriptor::TYPE_DOUBLE:
      case pb::FieldDescriptor::TYPE_FLOAT:
        return base::JsonValue(1.5);
      case pb::FieldDescriptor::TYPE_BOOL:
        return base::JsonValue(true);
      case pb::FieldDescriptor::TYPE_STRING:
        return base::JsonValue("s\xC3\xA9");
      case pb::FieldDescriptor::TYPE_BYTES:
        return std::nullopt;
      case pb::FieldDescriptor::TYPE_MESSAGE:
        return message(*field.message_type(), depth + 1);
      case pb::FieldDescriptor::TYPE_INT32:
      case pb::FieldDescriptor::TYPE_SINT32:
      case pb::FieldDescriptor::TYPE_SFIXED32:
      case pb::FieldDescriptor::TYPE_INT64:
      case pb::FieldDescriptor::TYPE_SINT64:
      case pb::FieldDescriptor::TYPE_SFIXED64:
      case pb::FieldDescriptor::TYPE_ENUM:
        return base::JsonValue(std::int64_t{-3});
      default:
        return base::JsonValue(std::uint64_t{7});
    }
  }

  // How deep SampleFill::every fills optional members.
  static constexpr int kEveryDepth = 8;

  BridgeOptionReader options_;
  SampleFill fill_;
};

}  // namespace

std::optional<base::JsonValue> sample_json(const pb::Descriptor& message, SampleFill fill) {
  Sampler sampler{*message.file()->pool(), fill};
  return sampler.message(message, 0);
}

}  // namespace wendle::editor::codec::testing
