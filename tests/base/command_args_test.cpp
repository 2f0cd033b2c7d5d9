/*
 * Checks how command arguments are taken out of an invoke payload, either as a whole record or as
 * single values through a codec. A small record type with one required and one optional field
 * serves as the target. The error texts are compared in full, so a change in wording, field order
 * or type name shows up here.
 */
#include "base/command_args.hpp"

#include <gtest/gtest.h>

namespace wendle::base {
namespace {

struct IconQuery {
  std::string query;
  std::optional<std::string> prefix;
};

}  // namespace

// An explicit specialization has to stand in a namespace that encloses the template, so the
// unnamed namespace is closed before it and opened again after it. The name given here, not the
// C++ type name, appears in error texts, and the field order sets the array positions:
// `["a","mdi"]` fills `query`, then `prefix`.
template <>
struct JsonRecord<IconQuery> {
  // clang-format off
  static constexpr auto spec = record<IconQuery>("IconifyRequest", UnknownKeys::reject,
                                                 required("query", &IconQuery::query),
                                                 optional("prefix", &IconQuery::prefix));
  // clang-format on
};

namespace {

// The parse result is dereferenced unchecked, so pass valid JSON only.
InvokePayload json_payload(std::string_view text) { return {*parse_json_value(text)}; }

TEST(CommandArgs, TakesARecordFromObjectOrArrayForm) {
  auto from_object = take_record_argument<IconQuery>(json_payload(R"({"request":{"query":"a"}})"),
                                                     "editor_icons", "request");
  auto from_array = take_record_argument<IconQuery>(json_payload(R"({"request":["a","mdi"]})"),
                                                    "editor_icons", "request");
  ASSERT_TRUE(from_object && from_array);
  EXPECT_EQ(from_object->query, "a");
  EXPECT_EQ(from_array->prefix, "mdi");
}

TEST(CommandArgs, EveryFailureNamesTheArgumentAndTheCommand) {
  // An absent key and a null value fail differently: the first is a missing key, the second a
  // wrong type. A payload that is an array, such as `[1]`, has no keys and so reports the key as
  // missing.
  const std::pair<InvokePayload, const char*> cases[] = {
      {json_payload("{}"),
       "invalid args `request` for command `editor_icons`: command editor_icons missing required "
       "key request"},
      {json_payload("[1]"),
       "invalid args `request` for command `editor_icons`: command editor_icons missing required "
       "key request"},
      {json_payload(R"({"request":5})"),
       "invalid args `request` for command `editor_icons`: invalid type: integer `5`, expected "
       "struct IconifyRequest"},
      {json_payload(R"({"request":null})"),
       "invalid args `request` for command `editor_icons`: invalid type: null, expected struct "
       "IconifyRequest"},
      {json_payload(R"({"request":{"query":"a","size":1}})"),
       "invalid args `request` for command `editor_icons`: unknown field `size`, expected `query` "
       "or `prefix`"},
      {InvokePayload{std::vector<std::uint8_t>{1, 2}},
       "invalid args `request` for command `editor_icons`: command editor_icons expected a value "
       "for key request but the IPC call used a bytes payload"},
  };
  for (const auto& [payload, expected] : cases) {
    EXPECT_EQ(take_record_argument<IconQuery>(payload, "editor_icons", "request").error().code,
              expected);
  }
}

TEST(CommandArgs, TakesPlainValuesAndTreatsAnAbsentOptionalAsNull) {
  auto payload = json_payload(R"({"sessionId":"s1","page":3})");
  EXPECT_EQ(take_argument<StringCodec>(payload, "editor_page", "sessionId"), "s1");
  EXPECT_EQ(take_argument<U32Codec>(payload, "editor_page", "page"), 3u);
  EXPECT_EQ(take_argument<OptionalCodec<StringCodec>>(payload, "editor_page", "revision"),
            std::nullopt);
  // -1 is a valid JSON integer but lies outside the unsigned range, so the message speaks of an
  // invalid value, not an invalid type.
  EXPECT_EQ(
      take_argument<U32Codec>(json_payload(R"({"page":-1})"), "editor_page", "page").error().code,
      "invalid args `page` for command `editor_page`: invalid value: integer `-1`, expected u32");
}

}  // namespace
}  // namespace wendle::base
