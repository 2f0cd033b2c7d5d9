// The members and the byte range that routers read from a request themselves.
#include "editor/router/route_arguments.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "base/json_text_reader.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/router/range_header.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

// Bodies are read from text by the program's own reader, so numbers keep the kind their text
// gives them (3, 3.0, -3 and 3e0 differ).
base::JsonValue json(std::string_view text) {
  // A failed parse is reported together with its text.
  auto value = base::JsonTextReader(text).read_value();
  EXPECT_TRUE(value.has_value()) << text;
  // EXPECT_TRUE does not stop the test, so an unreadable text still needs a value here;
  // dereferencing the empty result instead would be undefined.
  return value ? *value : base::JsonValue{};
}

// The span points into the array's own storage, so the array must outlive it. Passing a temporary,
// as in items_of(json("[]")), holds only until the end of the statement that uses it; a span used
// across statements needs a named array.
std::span<const base::JsonValue> items_of(const base::JsonValue& array) {
  return array.get_ref<const base::JsonValue::array_t&>();
}

// Compares the whole error, not just its code, so a refusal that carries any detail in its second
// member fails too. The ASSERT must come first because reading error() from a successful result is
// not allowed; it leaves only this helper, and the calling test goes on.
template <class T>
void expect_refused(const base::Result<T>& result, std::string_view code = kSidecarRequestInvalid) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (base::Error{std::string(code), {}}));
}

TEST(RequiredJsonString, ReturnsTheMembersStringUnchanged) {
  const struct {
    std::string_view body;
    std::string expected;
  } cases[] = {
      {R"({"query": ""})", ""},
      {R"({"query": "  a\u00e9 "})", "  a\xc3\xa9 "},
      {R"({"other": 1, "query": "x"})", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(required_json_string(json(c.body), "query"), c.expected) << c.body;
  }
}

// The member name is matched with its case, so "Query" counts as missing. An array or a string
// that merely contains the word is no object and is refused in the same way.
TEST(RequiredJsonString, RefusesAMissingNullOrOtherKindOfMemberAndANonObjectBody) {
  for (std::string_view body :
       {R"({})", R"({"query": null})", R"({"query": 7})", R"({"query": ["x"]})",
        R"({"Query": "x"})", R"(["query"])", R"("query")"}) {
    SCOPED_TRACE(body);
    expect_refused(required_json_string(json(body), "query"));
  }
}

// An empty list is a valid answer, not a missing one, and 4294967295 is the largest page that fits
// in 32 bits.
TEST(RequiredJsonU32List, ReadsUnsignedIntegersInOrderWithDuplicates) {
  const struct {
    std::string_view body;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {R"({"pages": []})", {}},
      {R"({"pages": [0, 4294967295]})", {0, 4294967295u}},
      {R"({"pages": [3, 1, 3]})", {3, 1, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(required_json_u32_list(json(c.body), "pages"), c.expected) << c.body;
  }
}

// A body that a command built, rather than one read from text, may hold a page as a signed
// integer (as an int makes it): it is still that page.
TEST(RequiredJsonU32List, ReadsPagesABuiltBodyHoldsAsSignedIntegers) {
  // The explicit types fix the kind of each number, so signed and unsigned items stand side by
  // side in one list and both must be read.
  const base::JsonValue body = {{"pages", {std::int64_t{3}, std::uint64_t{1}, std::int64_t{0}}}};
  EXPECT_EQ(required_json_u32_list(body, "pages"), (std::vector<std::uint32_t>{3, 1, 0}));
  // Accepting signed integers must not let a negative one through: -1 is refused rather than
  // wrapped round to 4294967295.
  const base::JsonValue negative = {{"pages", {std::int64_t{-1}}}};
  expect_refused(required_json_u32_list(negative, "pages"));
}

// 4294967296 is one past the largest 32-bit value. 1.0 and 1e2 are whole numbers but are refused
// for the kind their text gives them. The text -0 is refused as well, although the signed zero of
// the built body above is read as page 0.
TEST(RequiredJsonU32List, RefusesAnyItemThatIsNotAnUnsignedIntegerIn32Bits) {
  for (std::string_view body :
       {R"({"pages": [4294967296]})", R"({"pages": [1, -1]})", R"({"pages": [1.0]})",
        R"({"pages": [1e2]})", R"({"pages": [-0]})", R"({"pages": ["3"]})", R"({"pages": [true]})",
        R"({"pages": [null]})", R"({"pages": [[1]]})", R"({"pages": 3})", R"({"pages": null})",
        R"({})", R"([[1]])"}) {
    SCOPED_TRACE(body);
    expect_refused(required_json_u32_list(json(body), "pages"));
  }
}

TEST(CollectJsonItems, StopsAtTheFirstRefusedItemWithoutReadingFurther) {
  // Kept in a variable because the span taken from it is used by the next statement.
  const base::JsonValue items = json(R"(["a", 2, "c"])");
  int read = 0;
  // The callback counts before it reads, so the refused item is counted too: "a" gives 1, the
  // number 2 gives 2, and "c" is never handed over. The string already collected is dropped, as
  // the result holds only the error.
  const auto result = collect_json_items(items_of(items), [&](const base::JsonValue& item) {
    ++read;
    return next_string_item(item);
  });
  expect_refused(result);
  EXPECT_EQ(read, 2);

  EXPECT_EQ(collect_string_items(items_of(json(R"(["b", "", "b"])"))),
            (std::vector<std::string>{"b", "", "b"}));
  EXPECT_EQ(collect_string_items(items_of(json("[]"))), std::vector<std::string>{});
}

// The members of an item may come in either order, and the page follows the same rule as in the
// lists above, so 3.0 and -3 are refused. One bad item refuses the whole list, even after a good
// one, as the row ending in null shows.
TEST(CollectSourcePageItems, ReadsASourceIdAndOnePageNumberPerItem) {
  EXPECT_EQ(collect_source_page_items(items_of(
                json(R"([{"sourceId": "s1", "page": 3}, {"page": 0, "sourceId": "s2"}])"))),
            (std::vector<SourcePageItem>{{"s1", 3}, {"s2", 0}}));

  for (std::string_view items :
       {R"([{"sourceId": "s1", "page": 3.0}])", R"([{"sourceId": "s1", "page": -3}])",
        R"([{"sourceId": "s1"}])", R"([{"sourceId": 1, "page": 3}])", R"([{"page": 3}])",
        R"([["s1", 3]])", R"([{"sourceId": "s1", "page": 3}, null])"}) {
    SCOPED_TRACE(items);
    expect_refused(collect_source_page_items(items_of(json(items))));
  }
}

TEST(NextSourcePagesItem, ReadsASourceIdAndItsPageNumbers) {
  // An expected value of nullopt means that the item must be refused.
  const struct {
    std::string_view item;
    std::optional<SourcePagesItem> expected;
  } cases[] = {
      {R"({"sourceId": "s1", "pages": []})", SourcePagesItem{"s1", {}}},
      {R"({"sourceId": "s1", "pages": [2, 0, 2]})", SourcePagesItem{"s1", {2, 0, 2}}},
      {R"({"sourceId": "s1"})", std::nullopt},
      {R"({"sourceId": "s1", "pages": 2})", std::nullopt},
      {R"({"sourceId": "s1", "pages": [2, "3"]})", std::nullopt},
      {R"({"sourceId": 5, "pages": []})", std::nullopt},
      {R"("s1")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const auto result = next_source_pages_item(json(c.item));
    if (c.expected) {
      EXPECT_EQ(result, *c.expected);
    } else {
      expect_refused(result);
    }
  }
  // The reader of a single item also serves as the callback for a list, and the items keep their
  // order.
  const base::JsonValue items =
      json(R"([{"sourceId": "a", "pages": [1]}, {"sourceId": "b", "pages": []}])");
  EXPECT_EQ(collect_json_items(items_of(items), next_source_pages_item),
            (std::vector<SourcePagesItem>{{"a", {1}}, {"b", {}}}));
}

// The second member of ByteRange is a length, not an end: 7-10 covers bytes 7, 8, 9 and 10, so it
// becomes {7, 4}. Without an end the length stays empty, and a missing header reads as an open
// range from 0.
TEST(ParseRangeHeader, ReadsOneInclusiveRangeOrRefusesTheText) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Numbers are decimal despite leading zeros (010 is ten) and may carry a plus sign, but a plus
  // without digits is refused. The range 0-18446744073709551615 is refused although both ends fit
  // in 64 bits, because its length would be one more than kMax; the same number as an open start
  // is accepted, since no length has to be worked out.
  const struct {
    std::optional<std::string_view> text;
    std::optional<ByteRange> expected;
  } cases[] = {
      {std::nullopt, ByteRange{0, std::nullopt}},
      {"bytes=0-0", ByteRange{0, 1}},
      {"bytes=100-", ByteRange{100, std::nullopt}},
      {"bytes=+5-+9", ByteRange{5, 5}},
      {"bytes=007-010", ByteRange{7, 4}},
      {"bytes=18446744073709551615-", ByteRange{kMax, std::nullopt}},
      {"bytes=", std::nullopt},
      {"bytes=5", std::nullopt},
      {"bytes=-500", std::nullopt},
      {"bytes=10-5", std::nullopt},
      {"bytes=0-18446744073709551615", std::nullopt},
      {"bytes=18446744073709551616-", std::nullopt},
      {"Bytes=0-1", std::nullopt},
      {"bytes=0-1,5-6", std::nullopt},
      {"bytes=1-2-3", std::nullopt},
      {"bytes= 0-1", std::nullopt},
      {"bytes=+-1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    const auto result = parse_range_header(c.text);
    if (c.expected) {
      EXPECT_EQ(result, *c.expected);
    } else {
      // Range refusals have a code of their own, so the helper's default code does not apply here.
      expect_refused(result, calls::kSidecarRangeInvalid);
    }
  }
}

}  // namespace
}  // namespace wendle::editor::router
