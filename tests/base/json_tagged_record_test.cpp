/*
 * Checks a record whose "kind" tag selects one of several variants, each with its own field spec.
 * JsonTaggedRecord ties tags to the alternatives of a std::variant, and the JsonRecord
 * specialization of the chosen alternative then reads the remaining fields. One helper returns the
 * error of a decode, the other decodes and encodes again, so accepted inputs are compared by their
 * normalized object form. The inputs are parsed into value trees first, so the text reader's
 * positions play no part.
 */
#include "base/json_tagged_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

// A small tagged kind: a variant without fields, one with one field, and one with a required,
// an optional and a defaulted field.
struct Job {
  struct Stop {};
  struct Open {
    std::string name;
  };
  struct Copy {
    std::vector<std::uint64_t> pages;
    std::optional<std::string> target;
    bool force = false;
  };
  // The alternatives stand in the same order as the tag rows in the spec below.
  std::variant<Stop, Open, Copy> kind;
};

}  // namespace

// The name given here is used in error texts, as in "expected struct variant Job::Open with 1
// element".
template <>
struct JsonRecord<Job::Stop> {
  static constexpr auto spec = record<Job::Stop>("variant Job::Stop", UnknownKeys::reject);
};

template <>
struct JsonRecord<Job::Open> {
  static constexpr auto spec = record<Job::Open>("variant Job::Open", UnknownKeys::reject,
                                                 required("name", &Job::Open::name));
};

template <>
struct JsonRecord<Job::Copy> {
  using R = Job::Copy;
  // The order pages, target, force gives the array positions after the tag. As the last field, and
  // a defaulted one, force may be left off.
  static constexpr auto spec =
      record<R>("variant Job::Copy", UnknownKeys::reject, required("pages", &R::pages),
                optional("target", &R::target, WhenAbsent::omit),
                defaulted(
                    "force", &R::force, +[] { return false; }));
};

template <>
struct JsonTaggedRecord<Job> {
  // The order of the rows is also the order in which an unknown tag's message lists the valid
  // ones.
  static constexpr auto spec = tagged<Job>("Job", "kind", &Job::kind, tag_row<Job::Stop>("stop"),
                                           tag_row<Job::Open>("open"), tag_row<Job::Copy>("copy"));
};

namespace {

std::string failure(std::string_view text) {
  auto decoded = decode_tagged_from_value<Job>(*parse_json_value(text));
  return decoded ? "ok" : decoded.error().display();
}

// Always gives the object form with keys in byte order, whichever form came in. A failed decode is
// recorded as a test failure and gives an empty string.
std::string rewritten(std::string_view text) {
  auto decoded = decode_tagged_from_value<Job>(*parse_json_value(text));
  EXPECT_TRUE(decoded) << text << ": " << decoded.error().display();
  return decoded ? write_json(encode_tagged_to_value(*decoded)) : "";
}

TEST(JsonTaggedRecord, TheTagMayStandAnywhereAndBothFormsReadTheSameVariant) {
  // In the array form the tag comes first and the fields follow: ["copy",[],null] sets pages to
  // empty and target to null, and the missing force becomes false.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"kind":"stop"})", R"({"kind":"stop"})"},
      {R"(["stop"])", R"({"kind":"stop"})"},
      {R"({"name":"n","kind":"open"})", R"({"kind":"open","name":"n"})"},
      {R"({"kind":"open","name":"n"})", R"({"kind":"open","name":"n"})"},
      {R"(["open","n"])", R"({"kind":"open","name":"n"})"},
      {R"({"pages":[2,0],"kind":"copy","target":"t"})",
       R"({"force":false,"kind":"copy","pages":[2,0],"target":"t"})"},
      // An absent optional field is left out; a trailing defaulted field may be left off.
      {R"(["copy",[],null])", R"({"force":false,"kind":"copy","pages":[]})"},
      {R"(["copy",[1],"t",true])", R"({"force":true,"kind":"copy","pages":[1],"target":"t"})"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(rewritten(text), written) << text;
}

TEST(JsonTaggedRecord, TagFaultsComeBeforeAnyFieldFault) {
  // Several inputs carry a second fault on purpose, such as the unknown key "zzz" beside a tag of
  // the wrong type. Without a valid tag there is no variant whose fields could be checked.
  const std::pair<const char*, const char*> cases[] = {
      {"null", "invalid type: null, expected internally tagged enum Job"},
      {R"("stop")", R"(invalid type: string "stop", expected internally tagged enum Job)"},
      {"{}", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"name":5})", "missing field `kind`"},
      {R"({"kind":3,"zzz":1})", "invalid type: integer `3`, expected variant identifier"},
      {R"([null,1])", "invalid type: null, expected variant identifier"},
      {R"({"kind":"Stop","aaa":1})",
       "unknown variant `Stop`, expected one of `stop`, `open`, `copy`"},
      {R"(["halt"])", "unknown variant `halt`, expected one of `stop`, `open`, `copy`"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text;
}

TEST(JsonTaggedRecord, FieldFaultsUseTheVariantsOwnTexts) {
  // Lengths count the elements after the tag, so ["open"] has length 0 and
  // ["copy",[1],null,true,0] has length 4. Of the two unknown keys "b" and "a", the message names
  // "a", because the tree holds its keys in byte order.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"kind":"stop","x":1})", "unknown field `x`, there are no fields"},
      {R"(["stop",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"open","b":1,"a":2})", "unknown field `a`, expected `name`"},
      {R"({"kind":"open"})", "missing field `name`"},
      {R"(["open"])", "invalid length 0, expected struct variant Job::Open with 1 element"},
      {R"(["open","n","m"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["copy",[1]])", "invalid length 1, expected struct variant Job::Copy with 3 elements"},
      {R"(["copy",[1],null,true,0])", "invalid length 4, expected 3 elements in sequence"},
      // With too many elements a bad field is still the one reported.
      {R"(["copy",[-1],null,true,0])", "invalid value: integer `-1`, expected u64"},
      {R"({"kind":"copy","pages":{}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text;
}

TEST(JsonTaggedRecord, MatchesTagsExactly) {
  using Codec = TaggedCodec<Job>;
  // The result is the row index: stop is 0, open is 1 and copy is 2.
  EXPECT_EQ(*Codec::match_tag(JsonValue("copy")), 2u);
  EXPECT_EQ(Codec::match_tag(JsonValue("copy ")).error().message,
            "unknown variant `copy `, expected one of `stop`, `open`, `copy`");
  EXPECT_EQ(Codec::expecting(), "internally tagged enum Job");
}

}  // namespace
}  // namespace wendle::base
