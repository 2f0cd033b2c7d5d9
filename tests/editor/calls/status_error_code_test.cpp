// Failed calls as error codes: the detail text first, else the code's fixed text.
#include "editor/calls/status_error_code.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace wendle::editor::calls {
namespace {

namespace v2 = protocol::v2;

// Encodes a status with one Any for each pair, in the given order. The payload is an ErrorDetail
// whatever the type URL says, so a foreign URL has to be turned down by its name, not by a
// decoding failure.
std::string details_of(const std::vector<std::pair<std::string, v2::ErrorDetail>>& anys,
                       bool corrupt_second = false) {
  v2::RpcStatus status;
  for (const auto& [url, detail] : anys) {
    protocol::wkt::Any any;
    any.type_url = url;
    any.value = detail.encode_to_bytes();
    status.details.push_back(std::move(any));
  }
  // Both bytes have the continuation bit set, so the field tag never ends and decoding fails. The
  // detail to be spoiled has to stand at index 1.
  if (corrupt_second && status.details.size() > 1) status.details[1].value = {0xff, 0xff};
  const auto bytes = status.encode_to_bytes();
  return std::string(bytes.begin(), bytes.end());
}

v2::ErrorDetail with_code(std::string code) {
  v2::ErrorDetail detail;
  detail.reason_code = std::move(code);
  return detail;
}

TEST(FormatErrorDetail, WritesTheItemsInTheirFixedOrder) {
  v2::ErrorDetail detail = with_code("editor_revision_conflict");
  // domain_reason is written under the name reason_code; the detail's own reason_code opens the
  // text without a name.
  detail.domain_reason = "stale_base";
  detail.operation_index = 2;
  detail.affected_page_numbers = {4, 1};
  detail.request_id = "r-7";
  detail.expected_revision = "a1";
  detail.actual_revision = "a2";
  detail.outcome_unknown = true;
  auto diagnostic = [](std::string name, v2::ErrorDiagnostic::Value value) {
    v2::ErrorDiagnostic out;
    out.name = std::move(name);
    out.value = std::move(value);
    return out;
  };
  // The names come out in byte order, capitals first: Allowed, huge, max_pages, ratio. The name
  // with a space and the NaN are dropped, and 1e21 is written out in full digits.
  detail.numeric_details = {diagnostic("ratio", 0.5),
                            diagnostic("Allowed", true),
                            diagnostic("max_pages", std::int64_t{10}),
                            diagnostic("huge", 1e21),
                            diagnostic("bad name", std::int64_t{1}),
                            diagnostic("nan", std::numeric_limits<double>::quiet_NaN())};
  // The line feed becomes a space, while the other control character vanishes.
  detail.public_description = "Line one\nline two\x01";
  EXPECT_EQ(format_error_detail(detail),
            "editor_revision_conflict:reason_code=stale_base:operation_index=2:"
            "affected_page_numbers=4,1:request_id=r-7:expected_revision=a1:actual_revision=a2:"
            "outcome_unknown=true:detail_Allowed=true:detail_huge=1000000000000000000000:"
            "detail_max_pages=10:detail_ratio=0.5:description=Line one line two");
}

TEST(FormatErrorDetail, AnUnusableReasonCodeMakesTheWholeDetailUnusable) {
  // A colon separates the items of the text, so a code holding one would read as a code and a
  // fact. Without a usable code there is no text at all.
  for (const char* code : {"", "Upper", "has space", "a:b"}) {
    EXPECT_FALSE(format_error_detail(with_code(code))) << code;
  }
  EXPECT_FALSE(format_error_detail(with_code(std::string(129, 'a'))));
  EXPECT_EQ(format_error_detail(with_code(std::string(128, 'a'))), std::string(128, 'a'));
  // Bad facts cost less than a bad code: the colon, the line break and the capital each drop their
  // own fact, and the code remains.
  v2::ErrorDetail bad_facts = with_code("x");
  bad_facts.target_id = "a:b";
  bad_facts.field = "line\nbreak";
  bad_facts.domain_reason = "Bad";
  EXPECT_EQ(format_error_detail(bad_facts), "x");
}

v2::ErrorDiagnostic diagnostic(std::string name, v2::ErrorDiagnostic::Value value = {}) {
  v2::ErrorDiagnostic out;
  out.name = std::move(name);
  out.value = std::move(value);
  return out;
}

// Each fact is written or dropped by its own rule, and a dropped one leaves no trace.
TEST(FormatErrorDetail, WritesOrDropsEachFactByItsOwnRule) {
  struct Row {
    const char* what;
    std::function<void(v2::ErrorDetail&)> set;
    std::string text;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // Target ids are measured in bytes: 256 pass and 257 do not. Control characters count beyond
  // ASCII too, so U+0085 drops the id, while letters such as é pass.
  const std::vector<Row> rows{
      {"a target id of 256 bytes", [](auto& d) { d.target_id = std::string(256, 't'); },
       "x:target_id=" + std::string(256, 't')},
      {"a target id of 257 bytes", [](auto& d) { d.target_id = std::string(257, 't'); }, "x"},
      {"a target id holding U+0085", [](auto& d) { d.target_id = "a\u0085b"; }, "x"},
      {"a target id holding a tab", [](auto& d) { d.target_id = "a\tb"; }, "x"},
      {"a target id of non-ASCII letters", [](auto& d) { d.target_id = "é漢"; }, "x:target_id=é漢"},
      {"only the first 32 of forty diagnostics",
       [](auto& d) {
         // Dropped diagnostics count towards the 32 as well: 31 with a bad name and then "last"
         // fill the quota, so the eight valid ones after it are left out.
         for (int i = 0; i < 31; ++i) d.numeric_details.push_back(diagnostic("9x", true));
         d.numeric_details.push_back(diagnostic("last", std::int64_t{1}));
         for (int i = 0; i < 8; ++i) d.numeric_details.push_back(diagnostic("a", std::int64_t{2}));
       },
       "x:detail_last=1"},
      {"diagnostics in byte order of their names, equal names as received",
       [](auto& d) {
         // Compared by byte, B (0x42) comes before a, and _ (0x5F) before b (0x62), hence a_1
         // before ab. The two named a must stay in the order 7, 8. A leading digit in 9x and the
         // hyphen in x-y drop those two.
         d.numeric_details = {diagnostic("b", std::int64_t{1}),   diagnostic("B", std::int64_t{2}),
                              diagnostic("a_1", std::int64_t{3}), diagnostic("9x", std::int64_t{4}),
                              diagnostic("x-y", std::int64_t{5}), diagnostic("ab", std::int64_t{6}),
                              diagnostic("a", std::int64_t{7}),   diagnostic("a", std::int64_t{8})};
       },
       "x:detail_B=2:detail_a=7:detail_a=8:detail_a_1=3:detail_ab=6:detail_b=1"},
      {"diagnostic values",
       [=](auto& d) {
         // Doubles are written without exponent or trailing zeros: 1.0 as 1, 2.5e-7 as 0.00000025;
         // negative zero keeps its sign. Infinities and the missing value are dropped, but false
         // is a value and is written.
         d.numeric_details = {diagnostic("v1", 1.0),
                              diagnostic("v2", -0.0),
                              diagnostic("v3", 2.5e-7),
                              diagnostic("v4", infinity),
                              diagnostic("v5", -infinity),
                              diagnostic("v6"),
                              diagnostic("v7", std::numeric_limits<std::int64_t>::min()),
                              diagnostic("v8", false)};
       },
       "x:detail_v1=1:detail_v2=-0:detail_v3=0.00000025:detail_v7=-9223372036854775808:"
       "detail_v8=false"},
      {"a description of 8,192 bytes",
       [](auto& d) {
         // 8,192 bytes are the most that pass. The line feed at the end is replaced one for one,
         // and the resulting space is not trimmed.
         d.public_description = std::string(8192, 'd');
         d.public_description->back() = '\n';
       },
       "x:description=" + std::string(8191, 'd') + " "},
      {"a description of 8,193 bytes",
       [](auto& d) { d.public_description = std::string(8193, 'd'); }, "x"},
      {"a description of line feeds only", [](auto& d) { d.public_description = "\n\n\n"; },
       "x:description=   "},
      {"a description of U+0007 only", [](auto& d) { d.public_description = "\a\a"; }, "x"},
      {"a description with U+0085 and a colon",
       [](auto& d) { d.public_description = "a\u0085b:c"; }, "x:description=ab:c"},
  };
  for (const auto& row : rows) {
    // A new detail for each row keeps its facts out of the next. Comparing the whole text shows
    // that a dropped fact leaves not even its name.
    v2::ErrorDetail detail = with_code("x");
    row.set(detail);
    EXPECT_EQ(format_error_detail(detail), row.text) << row.what;
  }
}

TEST(StatusErrorCode, PrefersTheFirstUsableDetailAndElseMapsTheCode) {
  const std::string prefix = "type.googleapis.com/kelvor.sidecar.v2.ErrorDetail";
  // The first has another type, the second is corrupted and the third has a capital in its code,
  // so the fourth is used; its URL shows that the type name after the slash is what counts.
  // "foreign" and "broken" are well-formed codes, so a missing type or decoding check would
  // surface in the text.
  CallStatus status{grpc::StatusCode::UNAVAILABLE, "m",
                    details_of({{"type.googleapis.com/other.Type", with_code("foreign")},
                                {prefix, with_code("broken")},
                                {prefix, with_code("Unusable")},
                                {"/kelvor.sidecar.v2.ErrorDetail", with_code("editor_found")}},
                               true)};
  EXPECT_EQ(status_error_code(status), "editor_found");
  const CallStatus cancelled{grpc::StatusCode::CANCELLED, "m",
                             details_of({{prefix, with_code("editor_task_cancelled")}})};
  EXPECT_EQ(status_error_code(cancelled), "editor_task_cancelled");

  // 17 is not a gRPC code and 0 is OK, yet both get the outcome-unknown text. So does 11 here, as
  // no message is marked as oversized.
  const std::vector<std::pair<int, std::string>> codes{
      {0, "sidecar_transport_outcome_unknown"},  {1, "sidecar_subscription_cancelled"},
      {2, "sidecar_transport_outcome_unknown"},  {4, "sidecar_response_timeout"},
      {8, "sidecar_resource_exhausted"},         {11, "sidecar_transport_outcome_unknown"},
      {13, "sidecar_transport_outcome_unknown"}, {16, "sidecar_unauthenticated"},
      {17, "sidecar_transport_outcome_unknown"}};
  for (const auto& [code, text] : codes) {
    const auto status_code = static_cast<grpc::StatusCode>(code);
    EXPECT_EQ(status_error_code(CallStatus{status_code, "m", {}}), text) << code;
    EXPECT_EQ(status_error_code(CallStatus{status_code, "m", "\xff\xff"}), text) << code;
  }
}

TEST(NormaliseStatus, TellsARefusedRequestFromARefusedReplyByTheSizeGrpcNames) {
  const auto refused = [](const std::string& message) {
    return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, message);
  };
  struct Row {
    grpc::Status status;
    OversizedMessage oversized;
    const char* text;
  };
  // The request is taken to be 6,000,004 bytes. "Received" with that size means the engine refused
  // the request; another size, such as 5474022, means the reply was refused on this side. "Sent"
  // concerns the request, though 7000000 differs from its size. The last row repeats the first
  // one's words but carries details, and so keeps its code.
  const std::vector<Row> rows{
      {refused("Received message larger than max (5474022 vs. 4194304)"), OversizedMessage::reply,
       "sidecar_reply_too_large:detail_limit_bytes=4194304"},
      {refused("Received message larger than max (6000004 vs. 4194304)"), OversizedMessage::request,
       "sidecar_request_too_large:detail_limit_bytes=4194304"},
      {refused("Sent message larger than max (7000000 vs. 4194304)"), OversizedMessage::request,
       "sidecar_request_too_large:detail_limit_bytes=4194304"},
      // The engine's own shortage of resources keeps its code.
      {refused("out of memory"), OversizedMessage::none, "sidecar_resource_exhausted"},
      {grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                    "Received message larger than max (5474022 vs. 4194304)", "\xff"),
       OversizedMessage::none, "sidecar_resource_exhausted"},
  };
  for (const auto& row : rows) {
    const CallStatus status = normalise_status(row.status, 6'000'004);
    EXPECT_EQ(status.oversized, row.oversized) << row.status.error_message();
    EXPECT_EQ(status_error_code(status), row.text) << row.status.error_message();
  }
}

}  // namespace
}  // namespace wendle::editor::calls
