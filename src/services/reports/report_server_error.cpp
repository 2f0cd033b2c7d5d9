/*
 * Turns the JSON reply of a refused report into one line of "key=value" segments joined by colons.
 * The reply's message is cut at its colons: the head decides the error code, and the segments of
 * the tail pass one by one through a filter of known keys and a narrow character set. A reply that
 * is no object still gives a text, with the generic code and -1.
 */
#include "services/reports/report_server_error.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace wendle::services::reports {
namespace {

// The server's text for a request whose parameters it did not accept.
constexpr std::string_view kParametersRejectedMessage = "请求参数异常～";
constexpr std::array<std::string_view, 3> kPassedKeys = {"http_status", "request_id", "oss_code"};

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool is_token(std::string_view text, std::size_t min_size) {
  return text.size() >= min_size && text.size() <= 128 && std::ranges::all_of(text, is_token_char);
}

// The result views the string inside `body` and must not outlive it; a missing or non-string
// member reads as empty.
std::string_view member_text(const base::JsonValue& body, const char* key) {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

// The code member when it is an integer within the signed 64-bit range, else -1.
std::int64_t api_code(const base::JsonValue& body) {
  if (!body.is_object()) return -1;
  const auto found = body.find("code");
  if (found == body.end()) return -1;
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(value) : -1;
  }
  if (found->is_number_integer()) return found->get<std::int64_t>();
  return -1;
}

std::string error_code(std::string_view message, std::string_view head) {
  if (head.starts_with("report_") && is_token(head, 7)) return std::string(head);
  // Compared with the whole message, not with the head, so the same text followed by a tail gets
  // the generic code.
  if (message == kParametersRejectedMessage) return "report_attachment_parameters_invalid";
  return "report_server_failed";
}

// ":key=value" for a segment whose key is passed on and whose value is well formed, else "".
std::string passed_segment(std::string_view segment) {
  // The first "=" splits the segment; a second one lands in the value, where is_token refuses it.
  const std::size_t equals = segment.find('=');
  if (equals == std::string_view::npos) return {};
  const auto key = segment.substr(0, equals);
  const auto value = segment.substr(equals + 1);
  if (std::ranges::find(kPassedKeys, key) == kPassedKeys.end() || !is_token(value, 1)) return {};
  return ":" + std::string(segment);
}

}  // namespace

std::string report_server_error(const base::JsonValue& body) {
  const std::string_view message = member_text(body, "message");
  const std::size_t colon = message.find(':');
  // "report_busy:http_status=503:note=x" with code 12 becomes
  // "error_code=report_busy:api_code=12:http_status=503". A message without a colon is all head,
  // since substr clamps npos to the end.
  std::string text = "error_code=" + error_code(message, message.substr(0, colon)) +
                     ":api_code=" + std::to_string(api_code(body));
  if (colon == std::string_view::npos) return text;
  std::string_view rest = message.substr(colon + 1);
  while (true) {
    const std::size_t next = rest.find(':');
    text += passed_segment(rest.substr(0, next));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return text;
}

}  // namespace wendle::services::reports
