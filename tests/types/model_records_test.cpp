// The model offers, the model ticket, the agent models and the report result, read out of the
// maker's reply values in either form.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "record_cases.hpp"
#include "types/agent_records.hpp"
#include "types/paid_model_option.hpp"
#include "types/report_records.hpp"

namespace wendle::types {
namespace {

using testing::json;

// Reads a value handed over: "ok" or the failure, which never carries a position.
template <auto Decode>
std::string outcome_of(base::JsonValue value) {
  // Taking the value by copy and moving it on lets a caller pass one JsonValue to many checks and
  // still have it unchanged.
  auto record = Decode(std::move(value));
  if (record) return "ok";
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
  // compile in a function that returns a string. The failure text is still returned, so the caller
  // compares it as well.
  EXPECT_FALSE(record.error().position.has_value());
  return record.error().display();
}

// The decoder is a template argument, so all four pointers have the same plain function type
// although the decoders return different records. That is what lets one table mix rows for several
// records.
constexpr auto kPaidModelOption = &outcome_of<decode_paid_model_option>;
constexpr auto kModelTicket = &outcome_of<decode_model_ticket>;
constexpr auto kAgentModel = &outcome_of<decode_agent_model>;
constexpr auto kReportResult = &outcome_of<decode_report_result>;

// A value, the decoder it is handed to, and what that gives.
struct DecodeCase {
  std::string (*outcome)(base::JsonValue);
  const char* json;
  const char* outcome_text;
};

// The array is taken by reference so that its length is deduced. A pointer parameter would lose
// the length and the range-for would not compile.
template <std::size_t N>
void expect_outcomes(const DecodeCase (&cases)[N]) {
  // Every row fails at this same source line, so the input JSON is streamed to tell which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(c.outcome(json(c.json)), c.outcome_text) << c.json;
}

// A record's array form, complete, and what each position expects.
struct ArrayShape {
  std::string (*outcome)(base::JsonValue);
  std::string_view name;
  // Must decode successfully as it stands: the test takes its element count as the record's field
  // count and builds each faulty array from it.
  const char* complete;
  // Needs one entry per element of the complete array, in the same order, since it is indexed by
  // position without a bounds check.
  std::vector<std::string_view> expecting;
};

// Starts from one good array per record and breaks it in three ways: a null at each position, a
// cut before each position, and one element too many. A field added to a record needs both its
// sample value and its expected type here.
TEST(ModelRecords, EveryPositionIsRequiredAndNoneMayBeNull) {
  const ArrayShape shapes[] = {
      {kPaidModelOption,
       "PaidModelOption",
       R"([7,2,3,"p","m",true,100,200,1,2,3,40])",
       {"i64", "i64", "i64", "a string", "a string", "a boolean", "i64", "i64", "i64", "i64", "i64",
        "i64"}},
      {kModelTicket,
       "ModelTicket",
       R"(["t","r","m",8000,1000])",
       {"a string", "a string", "a string", "usize", "usize"}},
      {kAgentModel, "AgentModel", R"([1,"p","m"])", {"i64", "a string", "a string"}},
      {kReportResult, "ReportResult", R"(["r","uploaded"])", {"a string", "a string"}},
  };
  for (const auto& shape : shapes) {
    const base::JsonValue complete = json(shape.complete);
    const std::size_t n = complete.size();
    EXPECT_EQ(shape.outcome(complete), "ok") << shape.name;
    for (std::size_t i = 0; i < n; ++i) {
      // A fresh copy for each position keeps the null at i the only fault, so the message must
      // come from that element.
      base::JsonValue with_null = complete;
      with_null[i] = nullptr;
      EXPECT_EQ(shape.outcome(with_null),
                "invalid type: null, expected " + std::string(shape.expecting[i]))
          << shape.name << " position " << i;
      // Copies the first i elements, from the empty array at i = 0 up to one short of complete.
      // ModelTicket cut at 2 leaves ["t","r"] and must give "invalid length 2, expected struct
      // ModelTicket with 5 elements".
      const base::JsonValue cut(complete.begin(), complete.begin() + static_cast<long>(i));
      EXPECT_EQ(shape.outcome(cut), "invalid length " + std::to_string(i) + ", expected struct " +
                                        std::string(shape.name) + " with " + std::to_string(n) +
                                        " elements")
          << shape.name << " cut at " << i;
    }
    // The surplus element is refused whatever its kind, so a trailing null is not taken as absent.
    // For AgentModel, with 3 fields, each of these gives "invalid length 4, expected fewer
    // elements in array".
    for (const char* extra : {"null", "0", R"("x")", "[]", "{}"}) {
      base::JsonValue longer = complete;
      longer.push_back(json(extra));
      EXPECT_EQ(shape.outcome(longer),
                "invalid length " + std::to_string(n + 1) + ", expected fewer elements in array")
          << shape.name << " + " << extra;
    }
  }
}

// Two failures are kept apart: "invalid type" for a value of the wrong kind, and "invalid value"
// for an integer outside the field's range. A number written with a fraction or exponent counts as
// floating point even when whole, so 2.0 and 1e2 are refused for i64. The limits are tested at the
// edge: 9223372036854775808 is one above the i64 maximum, while its negative is the minimum and
// passes. The largest 64-bit unsigned value passes as usize.
TEST(ModelRecords, NumbersAndBooleansAreCheckedByTheirTypes) {
  const DecodeCase cases[] = {
      {kPaidModelOption, R"([7,2,3,"p","m",1,100,200,1,2,3,40])",
       "invalid type: integer `1`, expected a boolean"},
      {kPaidModelOption, R"([7,2,3,"p","m",true,100,200,1,2,3,2.0])",
       "invalid type: floating point `2.0`, expected i64"},
      {kPaidModelOption, R"([7,2,3,"p","m",true,100,200,1,2,3,2])", "ok"},
      {kPaidModelOption, R"([7,2,3,"p","m",true,100,200,1,2,3,-2])", "ok"},
      {kPaidModelOption, R"([7,2,3,"p","m",true,100,200,1,2,3,1e2])",
       "invalid type: floating point `100.0`, expected i64"},
      {kModelTicket, R"(["t","r","m",-1,1000])", "invalid value: integer `-1`, expected usize"},
      {kModelTicket, R"(["t","r","m",18446744073709551615,0])", "ok"},
      {kModelTicket, R"(["t","r","m",1,"1"])", "invalid type: string \"1\", expected usize"},
      {kAgentModel, R"([9223372036854775808,"p","m"])",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {kAgentModel, R"([-9223372036854775808,"p","m"])", "ok"},
      {kAgentModel, R"([1,2,"m"])", "invalid type: integer `2`, expected a string"},
      // The first failing position is reported, ahead of a missing one.
      {kModelTicket, R"([1,"r"])", "invalid type: integer `1`, expected a string"},
  };
  expect_outcomes(cases);
}

// Keys match by exact spelling and case. An unknown key is skipped along with its value, so
// "RequestId":5 does no harm beside a good "requestId", while "Id" alone leaves `id` missing. In
// {"id":null} the bad value is reported, not the other absent fields.
TEST(ModelRecords, ObjectsNeedEveryKeyAndSkipOthers) {
  const DecodeCase cases[] = {
      {kPaidModelOption,
       R"({"id":7,"version":2,"pricingVersion":3,"provider":"p","model":"m","visionSupported":false,)"
       R"("maxInputTokens":1,"maxOutputTokens":2,"hitRate":3,"missRate":4,"outputRate":5,)"
       R"("reservationUpper":6,"currency":"CNY"})",
       "ok"},
      {kPaidModelOption,
       R"({"id":7,"version":2,"pricingVersion":3,"provider":"p","model":"m","visionSupported":false,)"
       R"("maxInputTokens":1,"maxOutputTokens":2,"hitRate":3,"missRate":4,"outputRate":5})",
       "missing field `reservationUpper`"},
      {kPaidModelOption, R"({"id":null})", "invalid type: null, expected i64"},
      {kModelTicket, R"({"ticket":"t","model":"m","maxInputTokens":1,"maxOutputTokens":2})",
       "missing field `requestId`"},
      {kModelTicket,
       R"({"ticket":"t","requestId":"r","model":"m","maxInputTokens":1,)"
       R"("maxOutputTokens":2,"RequestId":5})",
       "ok"},
      {kAgentModel, R"({"id":1,"provider":"p"})", "missing field `model`"},
      {kAgentModel, R"({"Id":1,"provider":"p","model":"m"})", "missing field `id`"},
      {kReportResult, R"({"id":"r","attachmentStatus":"none","extra":[1]})", "ok"},
      {kReportResult, R"({"id":"r","attachment_status":"none"})",
       "missing field `attachmentStatus`"},
  };
  expect_outcomes(cases);
}

// A value that is neither array nor object fails as a whole, and the message names the record
// instead of a field type. Strings are quoted with their inner quotes escaped, and null is named
// without a value.
TEST(ModelRecords, AnyOtherValueIsAnInvalidTypeNamingTheRecord) {
  const DecodeCase cases[] = {
      {kAgentModel, R"("gpt \"4\"")",
       R"(invalid type: string "gpt \"4\"", expected struct AgentModel)"},
      {kAgentModel, "true", "invalid type: boolean `true`, expected struct AgentModel"},
      {kAgentModel, "5", "invalid type: integer `5`, expected struct AgentModel"},
      {kModelTicket, "null", "invalid type: null, expected struct ModelTicket"},
      {kPaidModelOption, "-1.5",
       "invalid type: floating point `-1.5`, expected struct PaidModelOption"},
      {kReportResult, "false", "invalid type: boolean `false`, expected struct ReportResult"},
  };
  expect_outcomes(cases);
}

TEST(ModelRecords, BothFormsGiveTheSameRecord) {
  // The object lists its keys in the opposite order to the array, so equality shows that keys are
  // matched by name and array elements by position.
  EXPECT_EQ(*decode_report_result(json(R"(["r1","uploaded"])")),
            *decode_report_result(json(R"({"attachmentStatus":"uploaded","id":"r1"})")));
  // The parentheses around the expected record are needed: the preprocessor does not treat braces
  // as grouping, so the commas between initializers would split the macro's arguments.
  EXPECT_EQ(*decode_report_result(json(R"(["r1","uploaded"])")),
            (ReportResult{.id = "r1", .attachment_status = "uploaded"}));
  EXPECT_EQ(*decode_model_ticket(json(R"(["t","r","m",8000,1000])")),
            (ModelTicket{.ticket = "t",
                         .request_id = "r",
                         .model = "m",
                         .max_input_tokens = 8000,
                         .max_output_tokens = 1000}));
  EXPECT_EQ(*decode_agent_model(json(R"({"model":"m","provider":"p","id":-3})")),
            (AgentModel{.id = -3, .provider = "p", .model = "m"}));
  // Kept in a variable so that ASSERT_TRUE can end the test before the result is dereferenced.
  // Neighbouring fields of the same type hold different numbers, so swapping two of them would
  // show.
  auto option = decode_paid_model_option(json(R"([7,2,3,"p","m",true,100,200,1,2,3,40])"));
  ASSERT_TRUE(option);
  EXPECT_EQ(*option, (PaidModelOption{.id = 7,
                                      .version = 2,
                                      .pricing_version = 3,
                                      .provider = "p",
                                      .model = "m",
                                      .vision_supported = true,
                                      .max_input_tokens = 100,
                                      .max_output_tokens = 200,
                                      .hit_rate = 1,
                                      .miss_rate = 2,
                                      .output_rate = 3,
                                      .reservation_upper = 40}));
}

}  // namespace
}  // namespace wendle::types
