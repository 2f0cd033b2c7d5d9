/*
 * Builds, sends and judges the model request of a metered call. send_chat_completion makes the
 * POST and hands whatever came back to read_chat_completion_reply, which leaves transport failures
 * and JSON parsing to read_paid_model_reply and then decides by status. check_chat_completion is a
 * separate, later step on the parsed reply, which it leaves unchanged, because the metered call
 * still takes "usage" from that reply afterwards.
 */
#include "services/paid_model/chat_completion.hpp"

#include <chrono>

#include "base/json_strict_equal.hpp"
#include "base/json_text_reader.hpp"
#include "services/maker_api/api_url.hpp"
#include "services/maker_api/default_api_base_url.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::string_view kChatCompletionsPath = "/api/model-paid/chat/completions";
// Bounds the whole reply, at eight times the content bound below: a content of 200,000 bytes can
// still arrive here and is then refused by check_chat_completion.
constexpr std::size_t kMaxCompletionBytes = 1'048'576;
constexpr std::size_t kMaxContentBytes = 131'072;

// An error reply names its code in its body, so every status is read.
bool reads_every_body(int) { return true; }

// Presence is what counts, not emptiness: an empty "tool_calls" array is neither absent nor null,
// so the answer is refused.
bool is_absent_or_null(const base::JsonValue& message, const char* key) {
  return base::json_member_or_null(message, key).is_null();
}

}  // namespace

maker_api::HttpClientSettings chat_completion_client_settings() {
  return {.connect_timeout = std::chrono::seconds(5),
          .request_timeout = std::chrono::seconds(180),
          .max_redirects = 0,
          .max_body_bytes = kMaxCompletionBytes};
}

base::Result<std::shared_ptr<const maker_api::HttpClient>> make_chat_completion_client() {
  auto client = maker_api::make_http_client(chat_completion_client_settings());
  if (!client) return base::fail(kModelPaidUnavailable, client.error().code);
  return client;
}

base::Result<base::JsonValue> send_chat_completion(const maker_api::HttpClient& client,
                                                   std::string_view token, std::string_view ticket,
                                                   std::string body) {
  auto url = maker_api::join_api_url(maker_api::default_api_base_url_from_environment(),
                                     kChatCompletionsPath);
  if (!url) return base::fail(kModelNetworkFailed, "the API base URL is not usable");
  maker_api::HttpRequest request{.method = "POST", .url = std::move(*url)};
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
  request.headers.push_back({"X-Model-Call-Ticket", std::string(ticket)});
  request.body = std::move(body);
  request.content_type = "application/json";
  // A 401 has its body read too, unlike in send_paid_model_request. It therefore goes through
  // map_paid_model_error, and a 401 with the body {"error":"x"} ends as "model_paid_unavailable",
  // not as a login error.
  request.reads_body = reads_every_body;
  maker_api::HttpReply reply = client.send(request);
  return read_chat_completion_reply(reply);
}

base::Result<base::JsonValue> read_chat_completion_reply(maker_api::HttpReply& reply) {
  // Parsing comes before the status check, so a 502 that carries an HTML page gives
  // "model_response_invalid" and no mapped code.
  auto parsed = read_paid_model_reply(reply);
  if (!parsed) return parsed;
  if (!maker_api::is_success_status(reply.status))
    return base::fail(map_paid_model_error(*parsed), "status " + std::to_string(reply.status));
  return std::move(*parsed);
}

base::Result<base::JsonValue> check_chat_completion(const base::JsonValue& reply) {
  const base::JsonValue& choices = base::json_member_or_null(reply, "choices");
  if (!choices.is_array() || choices.size() != 1)
    return base::fail(kModelResponseInvalid, "not exactly one choice");
  const base::JsonValue& choice = choices.front();
  const base::JsonValue& finish = base::json_member_or_null(choice, "finish_reason");
  // Any other reason, such as "length" for an answer cut short, fails before the content is looked
  // at.
  if (!finish.is_string() || finish.get_ref<const std::string&>() != "stop")
    return base::fail(kModelResponseInvalid, "the answer did not stop by itself");
  const base::JsonValue& message = base::json_member_or_null(choice, "message");
  if (!is_absent_or_null(message, "tool_calls") || !is_absent_or_null(message, "function_call"))
    return base::fail(kModelResponseInvalid, "the answer calls a tool");
  const base::JsonValue& content = base::json_member_or_null(message, "content");
  if (!content.is_string() || content.get_ref<const std::string&>().size() > kMaxContentBytes)
    return base::fail(kModelResponseInvalid, "no content within 128 KiB");
  // This is a second parse: the content is a string inside the reply that itself holds JSON, so
  // the string "42" yields the number 42.
  auto payload = base::parse_json_value(content.get_ref<const std::string&>());
  if (!payload) return base::fail(kModelResponseInvalid, "the content is not one JSON text");
  return std::move(*payload);
}

}  // namespace wendle::services::paid_model
