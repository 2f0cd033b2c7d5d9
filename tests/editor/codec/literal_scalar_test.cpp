// A value written straight from a struct is checked against its field's allowed literals without
// a tree; that check must agree with the one on the tree the same value would make.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "editor/codec/literal_list.hpp"
#include "editor/codec/scalar_value.hpp"

namespace wendle::editor::codec {
namespace {

using Kind = ScalarValue::Kind;

base::JsonValue literal_scalar_tree(const ScalarValue& scalar) {
  switch (scalar.kind) {
    case Kind::boolean:
      return scalar.boolean;
    case Kind::unsigned_integer:
      return scalar.unsigned_integer;
    case Kind::negative_integer:
      return scalar.negative_integer;
    case Kind::floating:
      return scalar.floating;
    case Kind::string:
      return std::string{scalar.string};
  }
  return nullptr;
}

TEST(LiteralScalar, AgreesWithTheTreeCheckOnEveryForm) {
  const std::vector<ScalarValue> scalars = {
      {.kind = Kind::boolean, .boolean = true},
      {.kind = Kind::boolean, .boolean = false},
      {.kind = Kind::unsigned_integer, .unsigned_integer = 0},
      {.kind = Kind::unsigned_integer, .unsigned_integer = 2},
      {.kind = Kind::unsigned_integer, .unsigned_integer = 90},
      {.kind = Kind::unsigned_integer, .unsigned_integer = UINT64_MAX},
      {.kind = Kind::negative_integer, .negative_integer = -2},
      {.kind = Kind::negative_integer, .negative_integer = INT64_MIN},
      {.kind = Kind::floating, .floating = 2.5},
      {.kind = Kind::floating, .floating = 90.5},
      {.kind = Kind::string, .string = "text"},
      {.kind = Kind::string, .string = "Text"},
      {.kind = Kind::string, .string = "2"},
      {.kind = Kind::string, .string = ""},
  };
  // Literal texts as the schema carries them, the forms it could carry, and ones that refuse all.
  for (const char* text :
       {R"(["text", "image"])", "[0, 1, 2]", "[90]", "[2.0, 2.5, -2, 18446744073709551615]",
        R"([true, null, "", "2", {"a": 1}, [2]])", "[-9223372036854775808, 90.5, false]", "[]",
        R"("text")", "[1,]", "[1] [2]", ""}) {
    const LiteralList list = LiteralList::parse(text);
    for (const ScalarValue& scalar : scalars) {
      const base::JsonValue tree = literal_scalar_tree(scalar);
      EXPECT_EQ(list.allows(scalar), list.allows(tree)) << text << " against " << tree.dump();
    }
  }
}

}  // namespace
}  // namespace wendle::editor::codec
