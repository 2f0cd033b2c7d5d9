/*
 * Turns a failed call's status into one line of text for the rest of the shell. The status details
 * are decoded first, and the first usable error detail becomes a reason code followed by
 * ":key=value" items; without one, the oversize mark and then the status code pick a fixed code.
 * Values from the sidecar are checked before they are added, and one that fails its check is left
 * out while the rest of the text stands.
 */
#include "editor/calls/status_error_code.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "editor/calls/call_errors.hpp"
#include "protocol/message_codec.hpp"

namespace wendle::editor::calls {
namespace {

// Admits neither ':' nor '=', so a code cannot run into the items that follow it. The limit of 128
// counts bytes, which here equal characters.
bool is_code_text(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  return std::ranges::all_of(
      text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'; });
}

// The character at `at`, moving `at` past it. Decoded strings are valid UTF-8; an invalid
// sequence would read as U+FFFD, which no rule below forbids.
char32_t next_char(std::string_view text, std::size_t& at) {
  const base::Utf8Char c = base::decode_utf8(text, at);
  at += c.length;
  return c.code_point;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool passes_string_test(std::string_view value) {
  if (value.empty() || value.size() > 256) return false;
  for (std::size_t at = 0; at < value.size();) {
    const char32_t c = next_char(value, at);
    // A colon starts the next item in the finished text, so a value such as "a:b=c" would read as
    // two items.
    if (is_control(c) || c == ':') return false;
  }
  return true;
}

bool is_diagnostic_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  return std::ranges::all_of(
      name, [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

std::optional<std::string> diagnostic_value(const protocol::v2::ErrorDiagnostic& diagnostic) {
  using Value = protocol::v2::ErrorDiagnostic::Value;
  const auto& value = diagnostic.value;
  switch (value.index()) {
    case Value::integer_value:
      return std::to_string(std::get<Value::integer_value>(value));
    case Value::boolean_value:
      return std::get<Value::boolean_value>(value) ? "true" : "false";
    case Value::number_value: {
      const double number = std::get<Value::number_value>(value);
      // Infinity and NaN have no plain decimal form, so such a diagnostic is dropped.
      if (!std::isfinite(number)) return std::nullopt;
      // Fixed notation can be long: 5e-324 takes 326 characters and the largest doubles 309
      // digits, so 400 holds any finite value and the conversion cannot run out of room. to_chars
      // writes no terminator; end.ptr marks the end.
      char buffer[400];
      const auto end =
          std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
      return std::string(buffer, end.ptr);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> cleaned_description(std::string_view text) {
  // Too long a text is dropped whole rather than cut; the limit counts bytes before cleaning.
  if (text.size() > 8192) return std::nullopt;
  std::string cleaned;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t begin = at;
    const char32_t c = next_char(text, at);
    if (c == '\t' || c == '\n' || c == '\r') {
      // Each one becomes its own space, so "a\r\nb" gives "a", two spaces and "b". Other control
      // characters vanish without a trace.
      cleaned += ' ';
    } else if (!is_control(c)) {
      cleaned.append(text.substr(begin, at - begin));
    }
  }
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace

// Items come in a fixed order. Reason "page_locked" with operation index 2, request id "r1" and
// target id "p:1" gives "page_locked:operation_index=2:request_id=r1", the target being dropped
// for its colon. An unusable reason code voids the whole detail, since the text must begin with
// it.
std::optional<std::string> format_error_detail(const protocol::v2::ErrorDetail& detail) {
  if (!is_code_text(detail.reason_code)) return std::nullopt;
  std::string text = detail.reason_code;
  const auto item = [&](std::string_view key, std::string_view value) {
    text += ':';
    text += key;
    text += '=';
    text += value;
  };
  const auto checked = [&](std::string_view key, const std::optional<std::string>& value) {
    if (value && passes_string_test(*value)) item(key, *value);
  };
  if (detail.domain_reason && is_code_text(*detail.domain_reason))
    item("reason_code", *detail.domain_reason);
  if (detail.operation_index) item("operation_index", std::to_string(*detail.operation_index));
  if (detail.affected_instance_count)
    item("affected_instance_count", std::to_string(*detail.affected_instance_count));
  if (!detail.affected_page_numbers.empty()) {
    std::string pages;
    for (const auto page : detail.affected_page_numbers) {
      if (!pages.empty()) pages += ',';
      pages += std::to_string(page);
    }
    item("affected_page_numbers", pages);
  }
  if (passes_string_test(detail.request_id)) item("request_id", detail.request_id);
  checked("target_id", detail.target_id);
  checked("expected_revision", detail.expected_revision);
  checked("actual_revision", detail.actual_revision);
  checked("field", detail.field);
  // Written only when true; a missing item stands for false.
  if (detail.outcome_unknown) text += ":outcome_unknown=true";
  const auto& all = detail.numeric_details;
  std::vector<const protocol::v2::ErrorDiagnostic*> diagnostics;
  // The cap counts entries as received, before sorting and before the name and value checks, so a
  // rejected entry still uses up one of the 32 places. The pointers refer into detail, which
  // outlives them.
  for (std::size_t i = 0; i < all.size() && i < 32; ++i) diagnostics.push_back(&all[i]);
  // Sorting by name makes the text independent of the order sent, except that entries with equal
  // names keep theirs and are all written.
  std::ranges::stable_sort(diagnostics, {},
                           [](const auto* d) { return std::string_view{d->name}; });
  for (const auto* diagnostic : diagnostics) {
    if (!is_diagnostic_name(diagnostic->name)) continue;
    if (auto value = diagnostic_value(*diagnostic)) item("detail_" + diagnostic->name, *value);
  }
  if (detail.public_description) {
    // Goes last because a cleaned description may still contain colons: everything after
    // ":description=" belongs to it.
    if (auto description = cleaned_description(*detail.public_description))
      item("description", *description);
  }
  return text;
}

std::optional<std::string> status_error_detail_text(const CallStatus& status) {
  const std::span bytes{reinterpret_cast<const std::uint8_t*>(status.details.data()),
                        status.details.size()};
  protocol::MessageReader status_reader{bytes};
  auto rpc_status = protocol::v2::RpcStatus::decode(status_reader);
  if (!rpc_status) return std::nullopt;
  // Only the end of the type URL is compared, so any prefix is accepted; the leading slash keeps a
  // longer type name with the same ending from matching.
  constexpr std::string_view suffix = "/kelvor.sidecar.v2.ErrorDetail";
  for (const auto& any : rpc_status->details) {
    if (!std::string_view{any.type_url}.ends_with(suffix)) continue;
    protocol::MessageReader detail_reader{std::span<const std::uint8_t>{any.value}};
    auto detail = protocol::v2::ErrorDetail::decode(detail_reader);
    // An entry that does not decode, or whose reason code is unusable, does not end the search; a
    // later one may still serve.
    if (!detail) continue;
    if (auto text = format_error_detail(*detail)) return text;
  }
  return std::nullopt;
}

std::string status_error_code(const CallStatus& status) {
  if (auto text = status_error_detail_text(status)) return std::move(*text);
  // Tested before the code, because normalise_status has made these OUT_OF_RANGE, which the switch
  // below would report as an unknown outcome.
  if (status.oversized == OversizedMessage::reply) return std::string{kSidecarReplyTooLarge};
  if (status.oversized == OversizedMessage::request) return std::string{kSidecarRequestTooLarge};
  switch (status.code) {
    case grpc::StatusCode::CANCELLED:
      return std::string{kSidecarSubscriptionCancelled};
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return std::string{kSidecarResponseTimeout};
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return std::string{kSidecarResourceExhausted};
    case grpc::StatusCode::UNAUTHENTICATED:
      return std::string{kSidecarUnauthenticated};
    default:
      return std::string{kSidecarTransportOutcomeUnknown};
  }
}

}  // namespace wendle::editor::calls
