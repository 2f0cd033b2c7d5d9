// The rule engine on what the carried schema lacks: every number kind, a map with integer keys,
// literal texts that do not parse, overlapping union branches. The structs come from our plugin
// (structs only), the plans from a pool of their own schema file.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "codec_probe/fields.hpp"
#include "codec_test_support.hpp"
#include "editor/codec/bridge_limits.hpp"
#include "editor/codec/bridge_plan.hpp"
#include "editor/codec/struct_to_json.hpp"
#include "editor/codec/struct_walk.hpp"
#include "tests/support/build_paths.hpp"

namespace wendle::editor::codec {
namespace {

namespace probe = wendle::codec_probe;
namespace pb = google::protobuf;
using testing::gives;
using testing::json;

// The probe schema's pool, its structs and their plans, built once for all tests.
class ProbeSchema {
 public:
  // Any failed step returns early and leaves `plans_` empty, which is what `ready()` reports. An
  // unreadable schema file, a set that does not parse, a file the pool rejects and plans that do
  // not build therefore look the same to the fixture.
  ProbeSchema() {
    std::ifstream in{wendle::build_paths::codec_probe_set(), std::ios::binary};
    std::stringstream bytes;
    bytes << in.rdbuf();
    pb::FileDescriptorSet set;
    if (!set.ParseFromString(bytes.str())) return;
    // `BuildFile` returns null for a file whose imports are not yet in the pool, so the set has to
    // list imported files ahead of the files that use them.
    for (const auto& file : set.file()) {
      if (pool_.BuildFile(file) == nullptr) return;
    }
    // The struct table is filled before the plans are built because `build` matches the pool's
    // messages against it. The lambda gets its struct type as an explicit template argument and is
    // passed just the full name.
    probe::for_each_message_type<0, 1>([&]<class M>(std::string_view full_name) {
      structs_.emplace(full_name, walk::walk_entry<M>());
    });
    auto plans = BridgePlans::build(pool_, structs_);
    if (plans) plans_.emplace(std::move(*plans));
  }

  // Takes the short name: "Numbers" is looked up as "wendle.codec.probe.Numbers". Call it once
  // `ready()` is true, because `plans_` is dereferenced here without a check.
  const MessagePlan& plan(std::string_view name) const {
    const MessagePlan* plan = plans_->find("wendle.codec.probe." + std::string{name});
    EXPECT_NE(plan, nullptr) << name;
    return *plan;
  }
  bool ready() const { return plans_.has_value(); }

 private:
  pb::DescriptorPool pool_;
  StructTable structs_;
  // Declared after the pool and the struct table, so it is destroyed before the two objects it was
  // built from.
  std::optional<BridgePlans> plans_;
};

// The instance is built on the first call and kept for the whole run. A load that failed is not
// tried again, so the remaining tests of the fixture fail in `SetUp` too.
const ProbeSchema& schema() {
  static const ProbeSchema instance;
  return instance;
}

template <class M>
base::Result<base::JsonValue> to_json(std::string_view name, const M& message) {
  // The walk starts at depth 0, as for an outermost message. Its failure is turned into one fixed
  // error, so these tests can tell that a value was refused but not why.
  base::JsonValue out;
  if (!walk::message_to_json(schema().plan(name), message, 0, out))
    return base::fail("sidecar_protocol_payload_invalid");
  return out;
}

template <class M>
base::Result<M> from_json(std::string_view name, std::string_view text) {
  // The walk fills this struct in place. If it fails partway, the half-filled struct is dropped
  // and the caller gets the error alone.
  M message{};
  if (!walk::message_from_json(schema().plan(name), json(text), 0, message))
    return base::fail("sidecar_protocol_payload_invalid");
  return message;
}

class ProbeWalk : public ::testing::Test {
 protected:
  // A fatal failure in `SetUp` makes the framework skip the test body, which keeps the bodies from
  // reaching `plan()` with no plans built.
  void SetUp() override { ASSERT_TRUE(schema().ready()) << "the probe schema does not load"; }
};

TEST_F(ProbeWalk, NumberKindsWriteExactly) {
  struct Case {
    probe::Numbers numbers;
    const char* json;
  };
  // Each row sets one member and expects an object with that member alone, so unset members must
  // be left out. 0.1f is widened to double before it is written, hence 0.10000000149011612. The
  // 64-bit limits would lose digits on a way through double: 9223372036854775807 would become
  // 9223372036854775808.
  const Case cases[] = {
      {{.single = 0.1f}, R"({"single": 0.10000000149011612})"},
      {{.single = 2.0f}, R"({"single": 2})"},
      {{.wide = INT64_MIN}, R"({"wide": -9223372036854775808})"},
      {{.zigzag_wide = INT64_MAX}, R"({"zigzagWide": 9223372036854775807})"},
      {{.fixed_narrow = UINT32_MAX}, R"({"fixedNarrow": 4294967295})"},
      {{.fixed_wide = UINT64_MAX}, R"({"fixedWide": 18446744073709551615})"},
      {{.signed_fixed_narrow = -5}, R"({"signedFixedNarrow": -5})"},
      {{.signed_fixed_wide = -6}, R"({"signedFixedWide": -6})"},
      {{.unsigned_wide = UINT64_MAX}, R"({"unsignedWide": 18446744073709551615})"},
      {{.level = 3}, R"({"level": 3})"},
      {{.zigzag_narrow = -7}, R"({"zigzagNarrow": -7})"},
  };
  for (const auto& c : cases) EXPECT_TRUE(gives(to_json("Numbers", c.numbers), c.json)) << c.json;
  // JSON has no form for NaN, so the value must be refused and not written as null or text.
  EXPECT_TRUE(testing::refused(to_json("Numbers", probe::Numbers{.single = NAN})));
}

TEST_F(ProbeWalk, NumberKindsReadWithinTheirRanges) {
  struct Case {
    const char* json;
    bool accepted;
  };
  // Limits come in pairs, such as 4294967295 accepted and 4294967296 refused for `fixedNarrow`.
  // 3.5e38 is finite as a double but above the largest float, about 3.4e38. Integer members refuse
  // 1.0 although it is whole, while floating members take 7 or 5. The enum member takes a number
  // and refuses a name.
  const Case cases[] = {
      {R"({"single": 1e38})", true},
      {R"({"single": 3.5e38})", false},
      {R"({"single": -3.5e38})", false},
      {R"({"single": 7})", true},
      {R"({"wide": -9223372036854775808})", true},
      {R"({"wide": 9223372036854775807})", true},
      {R"({"wide": 9223372036854775808})", false},
      {R"({"wide": 1.0})", false},
      {R"({"zigzagWide": -1})", true},
      {R"({"fixedNarrow": 4294967295})", true},
      {R"({"fixedNarrow": 4294967296})", false},
      {R"({"fixedNarrow": -1})", false},
      {R"({"fixedWide": 18446744073709551615})", true},
      {R"({"fixedWide": -1})", false},
      {R"({"signedFixedNarrow": -2147483648})", true},
      {R"({"signedFixedNarrow": 2147483648})", false},
      {R"({"signedFixedWide": -9223372036854775808})", true},
      {R"({"narrow": -2147483648})", true},
      {R"({"narrow": 2147483648})", false},
      {R"({"unsignedNarrow": 4294967295})", true},
      {R"({"unsignedNarrow": 4294967296})", false},
      {R"({"unsignedNarrow": -1})", false},
      {R"({"unsignedNarrow": 1.0})", false},
      {R"({"unsignedWide": 18446744073709551615})", true},
      {R"({"real": 5})", true},
      {R"({"real": "5"})", false},
      {R"({"level": 7})", true},
      {R"({"level": "LEVEL_HIGH"})", false},
      {R"({"zigzagNarrow": 2147483647})", true},
  };
  for (const auto& c : cases) {
    const auto read = from_json<probe::Numbers>("Numbers", c.json);
    EXPECT_EQ(read.has_value(), c.accepted) << c.json;
  }
  const auto single = from_json<probe::Numbers>("Numbers", R"({"single": 0.1, "real": 5})");
  ASSERT_TRUE(single.has_value());
  // The double read from the text must be narrowed to the float nearest 0.1, so exact equality
  // with `0.1f` holds. Comparing with the double 0.1 would fail.
  EXPECT_EQ(*single->single, 0.1f);
  EXPECT_EQ(*single->real, 5.0);
}

TEST_F(ProbeWalk, MapKeysMustBeStrings) {
  EXPECT_TRUE(gives(to_json("IntegerKeys", probe::IntegerKeys{}), "{}"));
  // The refusal comes from an entry, not from the type: an empty map passes both ways, but the key
  // 1 has no string form the codec accepts, and on reading "1" is not converted to a number
  // either.
  EXPECT_TRUE(testing::refused(to_json("IntegerKeys", probe::IntegerKeys{.items = {{1, "one"}}})));
  EXPECT_TRUE(from_json<probe::IntegerKeys>("IntegerKeys", "{}").has_value());
  EXPECT_FALSE(from_json<probe::IntegerKeys>("IntegerKeys", R"({"1": "one"})").has_value());
}

TEST_F(ProbeWalk, LiteralTextsThatAreNotOneArrayRefuseEveryValue) {
  for (const char* member : {"bare", "trailing", "two"}) {
    // One member is set per round, so a refusal can be put down to that member's literal text. The
    // comparisons go through `string_view` because `==` on two `const char*` would compare
    // addresses.
    probe::BadLiterals literals;
    if (std::string_view{member} == "bare") literals.bare = "text";
    if (std::string_view{member} == "trailing") literals.trailing = "a";
    if (std::string_view{member} == "two") literals.two = "a";
    EXPECT_TRUE(testing::refused(to_json("BadLiterals", literals))) << member;
    const std::string body = std::string{R"({")"} + member + R"(": "a"})";
    EXPECT_FALSE(from_json<probe::BadLiterals>("BadLiterals", body).has_value()) << member;
  }
  // With no member set there is no value to hold against a literal text, so the same plan still
  // writes an empty object.
  EXPECT_TRUE(gives(to_json("BadLiterals", probe::BadLiterals{}), "{}"));
}

TEST_F(ProbeWalk, UnionsTryBranchesInNumberOrder) {
  using Value = probe::Mixed::Value;
  EXPECT_EQ(from_json<probe::Mixed>("Mixed", R"("x")")->value.index(), Value::case_1);
  const auto two = from_json<probe::Mixed>("Mixed", "2");
  // Checked before `std::get`, which needs both a message and the second branch; it throws if
  // another branch was taken. The JSON integer 2 must arrive there as the double 2.0.
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(std::get<Value::case_2>(two->value), 2.0);
  EXPECT_EQ(from_json<probe::Mixed>("Mixed", "true")->value.index(), Value::case_3);
  EXPECT_FALSE(from_json<probe::Mixed>("Mixed", "null").has_value());
  EXPECT_EQ(from_json<probe::Overlap>("Overlap", R"({"name": "n"})")->value.index(),
            probe::Overlap::Value::case_1);
}

TEST_F(ProbeWalk, ObjectsWithoutShapeOrRequiredOptionsAndFieldsWithoutPresence) {
  // Fields without presence are written even when empty, whereas the members of `Numbers` have
  // presence and vanish when unset. In the read below, `name` is absent from the text and comes
  // back as an empty string.
  EXPECT_TRUE(gives(to_json("Plain", probe::Plain{}),
                    R"({"name": "", "samples": [], "totals": {}, "levels": []})"));
  EXPECT_TRUE(gives(to_json("Numbers", probe::Numbers{}), "{}"));
  const auto plain = from_json<probe::Plain>(
      "Plain", R"({"samples": [0.5, 2], "totals": {"b": -1, "a": 2}, "levels": [3, 9]})");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->samples, (std::vector<float>{0.5f, 2.0f}));
  EXPECT_TRUE(gives(to_json("Plain", *plain),
                    R"({"name": "", "samples": [0.5, 2], "totals": {"a": 2, "b": -1},
                        "levels": [3, 9]})"));
  // The map's values are integers, so one fractional value refuses the whole message.
  EXPECT_FALSE(from_json<probe::Plain>("Plain", R"({"totals": {"a": 1.5}})").has_value());
}

// A chain of `levels` messages below the outermost one, each the only child of the one above.
probe::Nest nest_chain(unsigned levels) {
  probe::Nest outermost;
  probe::Nest* at = &outermost;
  // `at` moves to the child just added. The pointer stays valid because each `children` list
  // receives a single element and is not grown again. With `levels` 0 the loop does nothing and
  // the outermost message stands alone.
  for (unsigned i = 0; i < levels; ++i) at = &at->children.emplace_back();
  return outermost;
}

TEST_F(ProbeWalk, TheDeepestTextTheCodecWritesNestsAsDeepAsItsBoundAndNoDeeper) {
  const auto written = [](const probe::Nest& nest) -> std::optional<std::string> {
    base::JsonWriter text;
    base::JsonValue recorded = base::JsonValue::object();
    if (!struct_to_text(schema().plan("Nest"), &nest, {}, text, recorded)) return std::nullopt;
    return std::move(text).take();
  };
  // The outermost message is at depth 0, so this chain holds `kMaxDepth` + 1 messages and its last
  // one sits exactly on the bound. One more level, tried at the end, must be refused by the
  // writer.
  const auto deepest = written(nest_chain(kMaxDepth));
  ASSERT_TRUE(deepest.has_value());
  EXPECT_TRUE(base::parse_json_value(*deepest, static_cast<int>(kMaxJsonLevels)).has_value());
  // Parsing with one level less must fail. That shows `kMaxJsonLevels` to be exact and not merely
  // large enough, so a change to `kMaxDepth` or to the JSON nesting per message has to be matched
  // in it.
  EXPECT_FALSE(base::parse_json_value(*deepest, static_cast<int>(kMaxJsonLevels) - 1).has_value());
  EXPECT_FALSE(written(nest_chain(kMaxDepth + 1)).has_value());
}

}  // namespace
}  // namespace wendle::editor::codec
