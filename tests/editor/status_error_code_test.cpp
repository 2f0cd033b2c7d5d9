// Failed calls as error codes: the detail text first, else the code's fixed text.
#include "editor/grpc/status_error_code.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace wendle::editor::calls {
namespace {

namespace v2 = protocol::v2;

// Builds the encoded RpcStatus that a failed call carries as its binary details, one Any per pair,
// in the order given, since that order decides which detail is found first.
std::string details_of(const std::vector<std::pair<std::string, v2::ErrorDetail>>& anys,
                       bool corrupt_second = false) {
  v2::RpcStatus status;
  for (const auto& [url, detail] : anys) {
    protocol::wkt::Any any;
    any.type_url = url;
    any.value = detail.encode_to_bytes();
    status.details.push_back(std::move(any));
  }
  // Replaced only after encoding, so the type URL still matches while the value cannot be decoded:
  // both bytes have the continuation bit set, so the first field's tag never ends. With fewer than
  // two details nothing is changed.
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
  // The reason code opens the text without a key; this field is the one written as "reason_code=".
  detail.domain_reason = "stale_base";
  detail.operation_index = 2;
  // Out of order on purpose: the pages are written as given, 4,1, not sorted.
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
  // The expected text sorts these by name in byte order, so the capital of "Allowed" puts it
  // first. 1e21 is written out in full digits without an exponent. The name with a space and the
  // NaN value are left out, and the other items stay.
  detail.numeric_details = {diagnostic("ratio", 0.5),
                            diagnostic("Allowed", true),
                            diagnostic("max_pages", std::int64_t{10}),
                            diagnostic("huge", 1e21),
                            diagnostic("bad name", std::int64_t{1}),
                            diagnostic("nan", std::numeric_limits<double>::quiet_NaN())};
  // The line break becomes a space and the control character at the end leaves nothing behind, so
  // the description stays on one line.
  detail.public_description = "Line one\nline two\x01";
  EXPECT_EQ(format_error_detail(detail),
            "editor_revision_conflict:reason_code=stale_base:operation_index=2:"
            "affected_page_numbers=4,1:request_id=r-7:expected_revision=a1:actual_revision=a2:"
            "outcome_unknown=true:detail_Allowed=true:detail_huge=1000000000000000000000:"
            "detail_max_pages=10:detail_ratio=0.5:description=Line one line two");
}

TEST(FormatErrorDetail, AnUnusableReasonCodeMakesTheWholeDetailUnusable) {
  for (const char* code : {"", "Upper", "has space", "a:b"}) {
    EXPECT_FALSE(format_error_detail(with_code(code))) << code;
  }
  // The longest usable code has 128 characters; one more makes the detail unusable.
  EXPECT_FALSE(format_error_detail(with_code(std::string(129, 'a'))));
  EXPECT_EQ(format_error_detail(with_code(std::string(128, 'a'))), std::string(128, 'a'));
  // Unlike a bad reason code, a bad optional fact is dropped alone, which leaves the bare code. A
  // colon inside a value would read as the start of another item.
  v2::ErrorDetail bad_facts = with_code("x");
  bad_facts.target_id = "a:b";
  bad_facts.field = "line\nbreak";
  bad_facts.domain_reason = "Bad";
  EXPECT_EQ(format_error_detail(bad_facts), "x");
}

TEST(StatusErrorCode, PrefersTheFirstUsableDetailAndElseMapsTheCode) {
  const std::string prefix = "type.googleapis.com/kelvor.sidecar.v2.ErrorDetail";
  // Each detail before the last fails for a different reason: a foreign type, a value that does
  // not decode, and a reason code with a capital. The fourth is used although its type URL has
  // nothing before the slash.
  CallStatus status{grpc::StatusCode::UNAVAILABLE, "m",
                    details_of({{"type.googleapis.com/other.Type", with_code("foreign")},
                                {prefix, with_code("broken")},
                                {prefix, with_code("Unusable")},
                                {"/kelvor.sidecar.v2.ErrorDetail", with_code("editor_found")}},
                               true)};
  EXPECT_EQ(status_error_code(status), "editor_found");

  // 17 lies beyond gRPC's own codes and gets the same text as UNKNOWN (2). So does OK (0).
  const std::vector<std::pair<int, std::string>> codes{
      {0, "sidecar_transport_outcome_unknown"},  {1, "sidecar_subscription_cancelled"},
      {2, "sidecar_transport_outcome_unknown"},  {4, "sidecar_response_timeout"},
      {8, "sidecar_resource_exhausted"},         {11, "sidecar_transport_outcome_unknown"},
      {13, "sidecar_transport_outcome_unknown"}, {16, "sidecar_unauthenticated"},
      {17, "sidecar_transport_outcome_unknown"}};
  for (const auto& [code, text] : codes) {
    const auto status_code = static_cast<grpc::StatusCode>(code);
    EXPECT_EQ(status_error_code(CallStatus{status_code, "m", {}}), text) << code;
    // Details that do not decode count as none, so the code's fixed text is used.
    EXPECT_EQ(status_error_code(CallStatus{status_code, "m", "\xff\xff"}), text) << code;
  }
}

}  // namespace
}  // namespace wendle::editor::calls
