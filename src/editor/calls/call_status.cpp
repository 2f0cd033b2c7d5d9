/*
 * Turns a size refusal that arrives as RESOURCE_EXHAUSTED into OUT_OF_RANGE and marks which
 * message was too large. The wording decides first; where a request and a reply are refused in the
 * same words, the size in the text is compared with the size sent. A status with another code,
 * with details or with other wording keeps its code.
 */
#include "editor/calls/call_status.hpp"

#include <charconv>
#include <optional>
#include <string_view>

namespace wendle::editor::calls {
namespace {

constexpr std::string_view kReceivedTooLarge = "Received message larger than max (";
constexpr std::string_view kSentTooLarge = "Sent message larger than max (";

// The size N of gRPC's "... larger than max (N vs. M)", after its head.
std::optional<std::size_t> refused_size(std::string_view rest) {
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), size);
  if (error != std::errc{} || !std::string_view(end, rest.data() + rest.size()).starts_with(" vs."))
    return std::nullopt;
  return size;
}

OversizedMessage oversized_message(std::string_view message, std::size_t request_bytes) {
  if (message.starts_with(kSentTooLarge)) return OversizedMessage::request;
  if (!message.starts_with(kReceivedTooLarge)) return OversizedMessage::none;
  const auto size = refused_size(message.substr(kReceivedTooLarge.size()));
  // With 500 request bytes, "(500 vs. 400)" blames the request and "(900 vs. 400)" the reply. An
  // unreadable size is nullopt, which equals no number, so it counts as the reply too.
  return size == request_bytes ? OversizedMessage::request : OversizedMessage::reply;
}

}  // namespace

CallStatus normalise_status(const grpc::Status& status, std::size_t request_bytes) {
  CallStatus result{status.error_code(), status.error_message(), status.error_details()};
  if (result.code != grpc::StatusCode::RESOURCE_EXHAUSTED || !result.details.empty()) return result;
  result.oversized = oversized_message(result.message, request_bytes);
  if (result.oversized != OversizedMessage::none) result.code = grpc::StatusCode::OUT_OF_RANGE;
  return result;
}

}  // namespace wendle::editor::calls
