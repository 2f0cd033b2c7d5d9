#include "base/json_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace wendle::base {
namespace {

TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
  JsonWriter w;
  w.string_value(std::string("q\"b\\n\n\x01\x1b\b\f\r\t/\x7f\xe4\xb8\xad", 17));
  EXPECT_EQ(w.text(), "\"q\\\"b\\\\n\\n\\u0001\\u001b\\b\\f\\r\\t/\x7f\xe4\xb8\xad\"");
}

TEST(JsonWriter, WritesCompactTextWithSortedObjectKeys) {
  JsonValue v = JsonValue::object();
  v["zeta"] = JsonValue::array({1, -2, 2.5, nullptr, true});
  v["Alpha"] = JsonValue::object();
  v["beta"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(write_json(v), R"({"Alpha":{},"beta":null,"zeta":[1,-2,2.5,null,true]})");
}

// The whole-tree writer reserves room for the text as it would be without escapes; text that
// escapes grows past that room, and numbers of every width fit in it.
TEST(JsonWriter, WholeTreeTextMayOutgrowItsReservation) {
  JsonValue v = JsonValue::object();
  v["k\n"] = JsonValue::array({std::string(40, '\x01'), -2.2250738585072014e-308,
                               std::numeric_limits<std::int64_t>::min(), "\"\\"});
  std::string expected = R"({"k\n":[")";
  for (int i = 0; i < 40; ++i) expected += "\\u0001";
  expected += R"(",-2.2250738585072014e-308,-9223372036854775808,"\"\\"]})";
  EXPECT_EQ(write_json(v), expected);
}

TEST(JsonWriter, SeparatesMembersAndElementsAtEveryLevel) {
  JsonWriter w;
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.unsigned_value(18446744073709551615u);
  w.signed_value(-9223372036854775807 - 1);
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("b");
  w.double_value(12);
  w.end_object();
  EXPECT_EQ(w.text(), R"({"a":[18446744073709551615,-9223372036854775808,[]],"b":12.0})");
}

// A tree handed to value() in the middle of a text takes its place like any other value: after
// a key, and as an element after others.
TEST(JsonWriter, WritesTreesInPlaceAmongStreamedValues) {
  JsonValue tree = JsonValue::object();
  tree["q\"k"] = JsonValue::array({JsonValue::object(), JsonValue::array(), "\x1f", 0.5, false});
  tree["n"] = nullptr;
  JsonWriter w;
  w.begin_object();
  w.key("first");
  w.value(tree);
  w.key("list");
  w.begin_array();
  w.bool_value(true);
  w.value(tree);
  w.value(JsonValue::array());
  w.end_array();
  w.end_object();
  const std::string written = R"({"n":null,"q\"k":[{},[],"\u001f",0.5,false]})";
  EXPECT_EQ(w.text(), R"({"first":)" + written + R"(,"list":[true,)" + written + R"(,[]]})");
  EXPECT_EQ(write_json(tree), written);
}

}  // namespace
}  // namespace wendle::base
