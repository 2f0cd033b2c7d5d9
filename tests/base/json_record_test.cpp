/*
 * Checks that records described by compile-time specs are read alike from a value tree and from
 * JSON text, and are written as the spec says. The small structs come first, then their JsonRecord
 * and JsonEnum specializations, which the decode, encode and match functions look up by type.
 * Those specializations stand outside the unnamed namespace, because they must be declared in the
 * namespace of the primary template, and before the tests that use them. Most error cases go
 * through failures(), which reads one text in three ways; the last part tests tuple and array
 * codecs directly.
 */
#include "base/json_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

// Serves as the nested element type, and with its single field shows the singular wording
// "expected `x`".
struct Inner {
  double x = 0;
};

// A request-like record: unknown keys refused, one field of each presence kind.
struct Sample {
  std::string name;
  // Empty stands for null as well as for a missing key; the two are not told apart here, unlike in
  // a three-state field.
  std::optional<std::uint32_t> count;
  std::uint64_t page = 0;
  std::vector<Inner> items;
  // The initial value here matches the default given in the spec. The spec's function is what
  // supplies it on decoding, so the two should be changed together.
  bool flag = true;
};

// A reply-like record: unknown keys ignored; writes absent values in both ways.
struct Reply {
  std::string id;
  std::optional<std::string> note;
  std::optional<std::string> hint;
  // The outer optional says whether the key was there, the inner one whether it held a value: an
  // empty outer is absent, an outer holding an empty inner is null.
  std::optional<std::optional<Point>> at;
  JsonValue extra;
};

// A spec with no fields has its own error text, "there are no fields", instead of a list of
// expected names.
struct Empty {};

// Optional fields that an array may leave off at its end, between two required ones.
struct Trailing {
  std::string name;
  std::optional<std::optional<Point>> from;
  std::optional<std::optional<Point>> to;
  double width = 0;
};

// A field that comes in and is never passed on.
struct Offer {
  std::string version;
  // The member name and the JSON key differ: the spec binds this one to "url", and error messages
  // use the key.
  std::string secret_url;
  bool force = false;
};

// A record holding another, to show what a value handed over gives up.
struct Listing {
  std::string title;
  Offer offer;
};

// The order matters, because the JsonEnum spec lists its names without naming the enumerators.
enum class Verdict { allowed, refused, unknown };

// A record that is only written, holding an enumeration.
struct Ruling {
  Verdict verdict = Verdict::unknown;
};

}  // namespace

template <>
struct JsonRecord<Inner> {
  static constexpr auto spec =
      record<Inner>("Inner", UnknownKeys::reject, required("x", &Inner::x));
};

template <>
struct JsonRecord<Sample> {
  // The order of the fields is part of the format: it sets the positions in the array form, the
  // order of writing, and which missing field is reported first. The flag is last and defaulted,
  // so an array may stop before it. The plus sign turns the lambda without captures into a plain
  // function pointer.
  static constexpr auto spec =
      record<Sample>("Sample", UnknownKeys::reject, required("name", &Sample::name),
                     optional("count", &Sample::count), required<SizeCodec>("page", &Sample::page),
                     required("items", &Sample::items),
                     defaulted(
                         "flag", &Sample::flag, +[] { return true; }));
};

template <>
struct JsonRecord<Reply> {
  // note and hint have the same type but differ when empty: note is written as null, while hint,
  // marked WhenAbsent::omit, leaves no key behind.
  static constexpr auto spec = record<Reply>(
      "Reply", UnknownKeys::ignore, required("id", &Reply::id), optional("note", &Reply::note),
      optional("hint", &Reply::hint, WhenAbsent::omit), three_state("at", &Reply::at),
      defaulted(
          "extra", &Reply::extra, +[] { return JsonValue(); }));
};

template <>
struct JsonRecord<Empty> {
  static constexpr auto spec = record<Empty>("Empty", UnknownKeys::reject);
};

template <>
struct JsonRecord<Trailing> {
  // The positions are name 0, from 1, to 2 and width 3. The marks on from and to do not let an
  // array end early, since width after them is still required; they change which length the error
  // names.
  static constexpr auto spec = record<Trailing>(
      "Trailing", UnknownKeys::reject, required("name", &Trailing::name),
      absent_at_array_end(three_state("from", &Trailing::from)),
      absent_at_array_end(three_state("to", &Trailing::to)), required("width", &Trailing::width));
};

template <>
struct JsonRecord<Offer> {
  // The mark on url affects writing alone. When reading, it is still required and still takes
  // position 1 of the array form.
  static constexpr auto spec = record<Offer>(
      "Offer", UnknownKeys::ignore, required("version", &Offer::version),
      never_written(required("url", &Offer::secret_url)), required("force", &Offer::force));
};

template <>
struct JsonRecord<Listing> {
  static constexpr auto spec =
      record<Listing>("Listing", UnknownKeys::reject, required("title", &Listing::title),
                      required("offer", &Listing::offer));
};

template <>
struct JsonEnum<Verdict> {
  // Names pair with enumerators by position, so "allowed" belongs to the first one. Reordering one
  // list without the other would write wrong names.
  static constexpr auto spec = enumeration<Verdict>("allowed", "refused", "unknown");
};

template <>
struct JsonRecord<Ruling> {
  static constexpr auto spec =
      record<Ruling>("Ruling", UnknownKeys::reject, required("verdict", &Ruling::verdict));
};

namespace {

// The failure of reading `text` as R, once from the value tree and once from the text itself;
// the text form carries a position, which is cut off here to compare the messages. A value tree
// handed over (and taken apart) must read exactly as one that is kept.
template <class R>
std::pair<std::string, std::string> failures(std::string_view text) {
  // The text must be valid JSON: the expectation below records a failure but does not stop, and
  // the result is then dereferenced.
  auto value = parse_json_value(text);
  EXPECT_TRUE(value) << text;
  auto from_value = decode_from_value<R>(*value);
  // The copy is a temporary, so decoding may take it apart while the original tree stays intact.
  auto from_owned_value = decode_from_value<R>(JsonValue(*value));
  auto from_text = decode_from_text<R>(text);
  // Success becomes the word "ok", so that the outcomes can be compared as plain strings.
  const std::string kept = from_value ? "ok" : from_value.error().display();
  EXPECT_EQ(from_owned_value ? "ok" : from_owned_value.error().display(), kept) << text;
  return {kept, from_text ? "ok" : from_text.error().message};
}

TEST(JsonRecord, ReadsTheSameRecordWhateverTheKeyOrder) {
  auto a =
      decode_from_text<Sample>(R"({"name":"n","count":3,"page":7,"items":[{"x":1}],"flag":false})");
  auto b =
      decode_from_text<Sample>(R"({"flag":false,"items":[{"x":1}],"page":7,"count":3,"name":"n"})");
  ASSERT_TRUE(a && b);
  // The structs define no equality, so the comparison is made on their encoded trees.
  EXPECT_EQ(encode_to_value(*a), encode_to_value(*b));
  EXPECT_EQ(a->items.at(0).x, 1.0);  // an integer read as a float
}

TEST(JsonRecord, ObjectFormErrorsInBothSources) {
  // Where a text has two faults, the expected message fixes which one wins. In the second case the
  // unknown "Zeta" is reported rather than the wrong type of "name". The count 4294967296 is 2^32,
  // one above the largest u32, so it is an invalid value, while 2.0 is an invalid type although it
  // is a whole number.
  const std::pair<const char*, const char*> cases[] = {
      // A key fault comes before a missing field, and capitals sort first.
      {R"({"zeta":1})",
       "unknown field `zeta`, expected one of `name`, `count`, `page`, `items`, `flag`"},
      {R"({"Zeta":1,"name":5})",
       "unknown field `Zeta`, expected one of `name`, `count`, `page`, `items`, `flag`"},
      // Two missing fields: the first in declaration order.
      {R"({"count":1})", "missing field `name`"},
      {R"({"name":"n","items":[]})", "missing field `page`"},
      {R"({"name":7,"page":1,"items":[]})", "invalid type: integer `7`, expected a string"},
      {R"({"name":"n","page":1,"items":[],"flag":null})", "invalid type: null, expected a boolean"},
      {R"({"name":"n","page":-1,"items":[]})", "invalid value: integer `-1`, expected usize"},
      {R"({"name":"n","page":1,"items":[{"x":"1"}]})", "invalid type: string \"1\", expected f64"},
      {R"({"name":"n","page":1,"items":[{"y":1}]})", "unknown field `y`, expected `x`"},
      {R"({"name":"n","page":1,"items":[3]})", "invalid type: integer `3`, expected struct Inner"},
      {R"({"name":"n","page":1,"items":{}})", "invalid type: map, expected a sequence"},
      {R"({"name":"n","page":1,"items":[],"count":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"n","page":1,"items":[],"count":2.0})",
       "invalid type: floating point `2.0`, expected u32"},
  };
  for (const auto& [text, expected] : cases) {
    auto [from_value, from_text] = failures<Sample>(text);
    EXPECT_EQ(from_value, expected) << text;
    EXPECT_EQ(from_text, expected) << text;
  }
}

TEST(JsonRecord, ArrayFormTakesFieldsByPositionAndOnlyTrailingDefaultsMayBeLeftOff) {
  // Read by position: "n" is name, null is count, 2 is page, [[1.5]] is items and false is flag.
  // The inner [1.5] is itself an Inner in array form, so both forms nest.
  auto full = decode_from_text<Sample>(R"(["n",null,2,[[1.5]],false])");
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_FALSE(full->count.has_value());
  EXPECT_EQ(full->items.at(0).x, 1.5);
  EXPECT_FALSE(full->flag);
  auto defaulted_flag = decode_from_value<Sample>(*parse_json_value(R"(["n",1,2,[]])"));
  ASSERT_TRUE(defaulted_flag);
  // The array ended after four elements, so true comes from the default in the spec.
  EXPECT_TRUE(defaulted_flag->flag);

  // After "n" the next field is count, which is optional, yet the array may not end there: being
  // optional covers a missing key or a null, not a missing element. A wrong type in the first
  // element is reported before the short length, as "[5]" shows.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "invalid length 0, expected struct Sample with 5 elements"},
      {R"(["n"])", "invalid length 1, expected struct Sample with 5 elements"},
      {"[5]", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [text, expected] : cases) {
    auto [from_value, from_text] = failures<Sample>(text);
    EXPECT_EQ(from_value, expected) << text;
    EXPECT_EQ(from_text, expected) << text;
  }
  // One element too many: the value tree names the length, JSON text stops at the extra element.
  auto [from_value, from_text] = failures<Sample>(R"(["n",1,2,[],true,0])");
  EXPECT_EQ(from_value, "invalid length 6, expected fewer elements in array");
  EXPECT_EQ(from_text, "trailing characters");
  // A comma after the fifth and last element is told apart from a sixth element.
  EXPECT_EQ(decode_from_text<Sample>(R"(["n",1,2,[],true,])").error().message, "trailing comma");
}

TEST(JsonRecord, AnythingButAnObjectOrArrayIsAnInvalidType) {
  const std::pair<const char*, const char*> cases[] = {
      {"null", "invalid type: null, expected struct Sample"},
      {"true", "invalid type: boolean `true`, expected struct Sample"},
      {"-3", "invalid type: integer `-3`, expected struct Sample"},
      {"2.5", "invalid type: floating point `2.5`, expected struct Sample"},
      {R"("a\u0001\t\"b")", R"(invalid type: string "a\u{1}\t\"b", expected struct Sample)"},
  };
  for (const auto& [text, expected] : cases) {
    auto [from_value, from_text] = failures<Sample>(text);
    EXPECT_EQ(from_value, expected) << text;
    EXPECT_EQ(from_text, expected) << text;
  }
}

TEST(JsonRecord, TextRefusesARepeatedKnownKeyButNotARepeatedUnknownOne) {
  // The fault is placed at the closing quote of the second key: {"note":null, fills columns 1 to
  // 13, and the second "note" fills 14 to 19. It is found before the value "x" is read.
  EXPECT_EQ(decode_from_text<Reply>(R"({"note":null,"note":"x","id":"i"})").error().display(),
            "duplicate field `note` at line 1 column 19");
  auto reply = decode_from_text<Reply>(R"({"id":"i","zz":[1,{"a":null}],"zz":true})");
  ASSERT_TRUE(reply) << reply.error().display();
  // The value of an ignored key is skipped but must still be valid syntax. The skip says "expected
  // value" here, where an ordinary read would say "trailing comma".
  EXPECT_EQ(decode_from_text<Reply>(R"({"id":"i","zz":[1,]})").error().message, "expected value");
  EXPECT_EQ(decode_from_text<Empty>(R"({"a":1})").error().message,
            "unknown field `a`, there are no fields");
}

TEST(JsonRecord, EveryNumberTypeHasItsRangeAndName) {
  // One row for a codec: a reader that turns the number into text, an input it must accept, an
  // input it must refuse, and the message of that refusal.
  struct Case {
    JsonResult<std::string> (*read)(const JsonValue&);
    const char* ok;
    const char* bad;
    const char* error;
  };
  // The codec object is passed just to carry its type. Each call gives a function pointer of one
  // common type, which lets codecs with different result types share a table.
  auto as_text = []<class C>(C) {
    return +[](const JsonValue& v) -> JsonResult<std::string> {
      auto r = C::from_value(v);
      if (!r) return std::unexpected(r.error());
      return std::to_string(*r);
    };
  };
  // The accepted inputs mostly sit on a limit of the type and the refused ones often one step past
  // it, such as 255 and 256 for u8. A number of the right kind but out of range is an invalid
  // value; one of another kind is an invalid type.
  const Case cases[] = {
      {as_text(U8Codec{}), "255", "256", "invalid value: integer `256`, expected u8"},
      {as_text(U16Codec{}), "65535", "-1", "invalid value: integer `-1`, expected u16"},
      {as_text(U32Codec{}), "4294967295", "4294967296",
       "invalid value: integer `4294967296`, expected u32"},
      {as_text(U64Codec{}), "18446744073709551615", "1.0",
       "invalid type: floating point `1.0`, expected u64"},
      {as_text(SizeCodec{}), "0", "-1", "invalid value: integer `-1`, expected usize"},
      {as_text(I32Codec{}), "-2147483648", "2147483648",
       "invalid value: integer `2147483648`, expected i32"},
      {as_text(I64Codec{}), "-9223372036854775808", "9223372036854775808",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {as_text(F64Codec{}), "3", "\"3\"", "invalid type: string \"3\", expected f64"},
  };
  for (const auto& c : cases) {
    auto ok = c.read(*parse_json_value(c.ok));
    ASSERT_TRUE(ok) << c.ok;
    EXPECT_EQ(c.read(*parse_json_value(c.bad)).error().message, c.error);
  }
}

TEST(JsonRecord, NestingBudgetCountsTheRecordItself) {
  // The record's own braces take one level, so 126 brackets inside make 127 in total, which is
  // still allowed, and 127 brackets make 128, which is not.
  auto reply_with_depth = [](int levels) {
    return R"({"id":"i","extra":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  EXPECT_TRUE(decode_from_text<Reply>(reply_with_depth(126)));
  EXPECT_EQ(decode_from_text<Reply>(reply_with_depth(127)).error().message,
            "recursion limit exceeded");
  // The brackets are never closed, so a reader that went to the end would report the end of the
  // text. The expected message shows that it stops at the limit, before deep recursion could
  // exhaust the stack.
  const std::string million_deep = R"({"id":"i","extra":)" + std::string(1'000'000, '[');
  EXPECT_EQ(decode_from_text<Reply>(million_deep).error().message, "recursion limit exceeded");
}

TEST(JsonRecord, WritesDeclarationOrderAndEachAbsentValueAsItsFieldSays) {
  Reply reply{.id = "r",
              .note = std::nullopt,
              .hint = std::nullopt,
              .at = std::nullopt,
              .extra = JsonValue()};
  // Three empty optionals with different results: note is written as null, while hint and at are
  // left out. The extra field holds a null value and is written as such.
  EXPECT_EQ(encode_to_text(reply), R"({"id":"r","note":null,"extra":null})");
  // Assigning an empty inner optional fills the outer one, so the field changes from absent to
  // null and its key appears in the output.
  reply.at = std::optional<Point>();
  reply.hint = "h";
  EXPECT_EQ(encode_to_text(reply), R"({"id":"r","note":null,"hint":"h","at":null,"extra":null})");
  // A Point is written as an array of two numbers, and 12 becomes 12.0 because its parts are
  // floating point.
  reply.at = Point{12, 0.5};
  reply.extra = {{"b", 1}, {"a", 2}};
  EXPECT_EQ(encode_to_text(reply),
            R"({"id":"r","note":null,"hint":"h","at":[12.0,0.5],"extra":{"a":2,"b":1}})");
  // A value tree keeps its keys in byte order.
  EXPECT_EQ(write_json(encode_to_value(reply)),
            R"({"at":[12.0,0.5],"extra":{"a":2,"b":1},"hint":"h","id":"r","note":null})");
}

TEST(JsonRecord, ThreeStateReadsAbsentNullAndValueApart) {
  auto absent = decode_from_text<Reply>(R"({"id":"i"})");
  auto null = decode_from_text<Reply>(R"({"id":"i","at":null})");
  auto value = decode_from_value<Reply>(*parse_json_value(R"({"id":"i","at":[1,2]})"));
  ASSERT_TRUE(absent && null && value);
  EXPECT_FALSE(absent->at.has_value());
  EXPECT_TRUE(null->at.has_value() && !null->at->has_value());
  // Two dereferences are needed, one for presence and one for null. The integers 1 and 2 are
  // accepted as floating point coordinates.
  EXPECT_EQ(**value->at, (Point{1, 2}));
}

TEST(JsonRecord, RoundTripsValueTextValue) {
  Sample sample{.name = "名", .count = 4, .page = 9, .items = {{0.1}, {-2}}, .flag = false};
  auto text = encode_to_text(sample);
  // The name is written as its UTF-8 bytes, not as an escape, and -2 gains a fraction because x is
  // a double.
  EXPECT_EQ(text,
            R"({"name":"名","count":4,"page":9,"items":[{"x":0.1},{"x":-2.0}],"flag":false})");
  auto back = decode_from_value<Sample>(*parse_json_value(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(encode_to_value(*back), encode_to_value(sample));
}

// Tracing ["n"]: position 1 (from) and position 2 (to) may be left off, and position 3 (width) may
// not, so the message says length 3 although the array has one element. For [] the first field is
// already required, so the length is 0.
TEST(JsonRecord, AnArrayMayEndBeforeAFieldMarkedAbsentThere) {
  // The length named is that of the first field the array does not reach and may not leave off.
  const std::pair<const char*, const char*> short_arrays[] = {
      {"[]", "invalid length 0, expected struct Trailing with 4 elements"},
      {R"(["n"])", "invalid length 3, expected struct Trailing with 4 elements"},
      {R"(["n",null])", "invalid length 3, expected struct Trailing with 4 elements"},
      {R"(["n",[1,2],null])", "invalid length 3, expected struct Trailing with 4 elements"},
  };
  for (const auto& [text, expected] : short_arrays) {
    auto [from_value, from_text] = failures<Trailing>(text);
    EXPECT_EQ(from_value, expected) << text;
    EXPECT_EQ(from_text, expected) << text;
  }
  // Reached, the fields keep their three states; the object form is not affected.
  auto full = decode_from_value<Trailing>(*parse_json_value(R"(["n",null,[1,2],3])"));
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_TRUE(full->from.has_value() && !full->from->has_value());
  EXPECT_EQ(encode_to_text(*full), R"({"name":"n","from":null,"to":[1.0,2.0],"width":3.0})");
  // In the object form the missing from and to pass without complaint, and width is the first
  // field reported.
  EXPECT_EQ(failures<Trailing>(R"({"name":"n"})").first, "missing field `width`");
}

TEST(JsonRecord, AFieldMarkedNeverWrittenIsReadButLeftOutOfBothWrittenForms) {
  auto offer = decode_from_value<Offer>(
      *parse_json_value(R"({"version":"2","url":"https://x/p","force":true})"));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->secret_url, "https://x/p");
  EXPECT_EQ(encode_to_text(*offer), R"({"version":"2","force":true})");
  EXPECT_EQ(write_json(encode_to_value(*offer)), R"({"force":true,"version":"2"})");
  // Still a required field when read.
  EXPECT_EQ(failures<Offer>(R"({"version":"2","force":true})").first, "missing field `url`");
  // With url left out of the array, true lands on its position and fails as a string. Being
  // unwritten does not shift the later fields, so a written Offer cannot be read back.
  EXPECT_EQ(failures<Offer>(R"(["2",true])").first,
            "invalid type: boolean `true`, expected a string");
}

TEST(JsonRecord, AValueHandedOverGivesItsStringsToTheRecordAlsoInNestedRecords) {
  // Long enough to be held outside the string object, so that a move keeps the same bytes.
  const std::string title(40, 't');
  const std::string version(40, 'v');
  struct Form {
    std::string text;
    const char* title_at;  // JSON pointers to the two strings
    const char* version_at;
  };
  // The same record in object and in array form, each with an Offer nested in the matching form,
  // so that moving is tested through both ways of reading.
  const Form forms[] = {
      {R"({"title":")" + title + R"(","offer":{"version":")" + version +
           R"(","url":"u","force":true}})",
       "/title", "/offer/version"},
      {R"([")" + title + R"(",[")" + version + R"(","u",true]])", "/0", "/1/0"},
  };
  // Gives the address of the string's characters inside the tree. It goes through a reference,
  // because a copy of the string would have another address.
  auto bytes_at = [](const JsonValue& value, const char* pointer) {
    return value.at(JsonValue::json_pointer(pointer)).get_ref<const std::string&>().data();
  };
  for (const auto& form : forms) {
    JsonValue value = *parse_json_value(form.text);
    // Both addresses must be noted before the tree is moved from below.
    const char* title_bytes = bytes_at(value, form.title_at);
    const char* version_bytes = bytes_at(value, form.version_at);
    auto listing = decode_from_value<Listing>(std::move(value));
    ASSERT_TRUE(listing) << form.text << ": " << listing.error().display();
    EXPECT_EQ(listing->title, title);
    EXPECT_EQ(listing->offer.version, version);
    // These two checks compare addresses, not text. A copied string would pass the two checks
    // above and fail here.
    EXPECT_EQ(listing->title.data(), title_bytes) << form.text;
    EXPECT_EQ(listing->offer.version.data(), version_bytes) << form.text;
  }
  // A fault inside the nested record reads the same as from a kept value (failures() compares).
  EXPECT_EQ(failures<Listing>(R"({"title":"a","offer":["b",1,true]})").first,
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(failures<Listing>(R"({"offer":{"version":"b","url":"u","force":true}})").first,
            "missing field `title`");
  // A kept value is copied and stays whole.
  const JsonValue kept = *parse_json_value(R"({"title":"a","offer":["b","u",false]})");
  // A const tree cannot be moved from, so this takes the copying path. The check below looks at a
  // nested string, which a wrong move would have emptied.
  ASSERT_TRUE(decode_from_value<Listing>(kept));
  EXPECT_EQ(kept["offer"][0], "b");
}

TEST(JsonEnumeration, IsWrittenAsABareNameAlsoInsideARecord) {
  EXPECT_EQ(encode_to_text(Verdict::refused), R"("refused")");
  EXPECT_EQ(encode_to_value(Verdict::unknown), JsonValue("unknown"));
  EXPECT_EQ(encode_to_text(Ruling{Verdict::allowed}), R"({"verdict":"allowed"})");
  EXPECT_EQ(match_enum_name<Verdict>("allowed"), Verdict::allowed);
  // Matching respects case, and the message lists the names in spec order.
  EXPECT_EQ(match_enum_name<Verdict>("Allowed").error().message,
            "unknown variant `Allowed`, expected one of `allowed`, `refused`, `unknown`");
}

TEST(JsonRecord, MatchesKeysExactly) {
  // The index is the field's place in the spec: name is 0, count is 1 and page is 2.
  EXPECT_EQ(match_key<Sample>("page").index(), 2u);
  EXPECT_EQ(match_key<Sample>("Page").failure(),
            "unknown field `Page`, expected one of `name`, `count`, `page`, `items`, `flag`");
  EXPECT_FALSE(match_key<Sample>("page ").is_field());
  // A key has three possible outcomes: a field, a failure, or ignored. The last arises here
  // because Reply ignores unknown keys.
  EXPECT_TRUE(match_key<Reply>("comment").is_ignored());
  EXPECT_EQ(match_key<Inner>("y").failure(), "unknown field `y`, expected `x`");
}

}  // namespace
}  // namespace wendle::base

namespace wendle::base {
namespace {

TEST(JsonFixedSequences, TuplesAndArraysCountTheirElements) {
  using Pair = TupleCodec<StringCodec, U32Codec>;
  auto ok = Pair::from_value(*parse_json_value(R"(["a",2])"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::get<1>(*ok), 2u);
  JsonTextReader reader(R"(["a",2])");
  EXPECT_EQ(std::get<0>(*Pair::from_text(reader)), "a");

  // Each row holds the text, the message from the value tree and the message from JSON text. They
  // differ for too many elements, where the tree can give the full length 3 and the text reader
  // stops at the extra one.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"5", "invalid type: integer `5`, expected a tuple of size 2",
       "invalid type: integer `5`, expected a tuple of size 2"},
      {R"(["a"])", "invalid length 1, expected a tuple of size 2",
       "invalid length 1, expected a tuple of size 2"},
      {R"(["a",2,3])", "invalid length 3, expected fewer elements in array", "trailing characters"},
      {R"(["a",-2])", "invalid value: integer `-2`, expected u32",
       "invalid value: integer `-2`, expected u32"},
      // A bad element is reported before the missing ones, in both forms.
      {"[true]", "invalid type: boolean `true`, expected a string",
       "invalid type: boolean `true`, expected a string"},
  };
  for (const auto& [text, from_value, from_text] : cases) {
    EXPECT_EQ(Pair::from_value(*parse_json_value(text)).error().message, from_value) << text;
    // A reader advances through its text, so each case needs a fresh one.
    JsonTextReader r(text);
    EXPECT_EQ(Pair::from_text(r).error().message, from_text) << text;
  }
  using Quad = ArrayCodec<F64Codec, 4>;
  // A fixed array counts like a tuple but describes itself as "an array of length 4".
  EXPECT_EQ(Quad::from_value(*parse_json_value("[1,2]")).error().message,
            "invalid length 2, expected an array of length 4");
  JsonWriter w;
  Pair::write(w, {"x", 1});
  EXPECT_EQ(w.text(), R"(["x",1])");
}

}  // namespace
}  // namespace wendle::base
