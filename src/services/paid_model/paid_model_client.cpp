/*
 * Sends enveloped requests to the paid model API and turns each outcome into the envelope's data
 * or an error code. call_paid_model_api and call_recharge_api look up the stored login and pass it
 * to send_paid_model_request, which the metered call uses directly with the token it has held
 * since its start. A reply then passes read_paid_model_reply for transport and JSON,
 * is_success_envelope for status and code, and data_of for the payload. The chat completion shares
 * read_paid_model_reply and map_paid_model_error but has no envelope.
 */
#include "services/paid_model/paid_model_client.hpp"

#include <algorithm>
#include <chrono>

#include "base/json_number_checks.hpp"
#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "services/maker_api/api_url.hpp"
#include "services/maker_api/default_api_base_url.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_model {
namespace {

using maker_api::HttpOutcome;

constexpr std::size_t kMaxEnvelopeBytes = 65'536;

// A 401 ends at its head: the refusal says all there is to say.
bool reads_body_unless_refused(int status) { return status != 401; }

// The login token when one is stored and not empty.
std::optional<std::string> usable_token(const account::AuthTokenStorage& storage) {
  // Unreadable, missing and empty logins all become nullopt, so callers have a single case to
  // handle.
  auto token = account::read_auth_token(storage);
  if (!token || token->empty()) return std::nullopt;
  return std::move(*token);
}

// Both the HTTP status and the envelope must report success. The integer test comes before the
// comparison because a JSON 0.0 would also compare equal to 0; a code of "0" or 0.0 is no success.
bool is_success_envelope(int status, const base::JsonValue& reply) {
  if (!maker_api::is_success_status(status) || !reply.is_object()) return false;
  auto code = reply.find("code");
  return code != reply.end() && code->is_number_integer() && *code == 0;
}

// Only a missing member counts as "no data"; a null one goes on to the number check. That check
// covers the payload alone, not the rest of the envelope.
base::Result<base::JsonValue> data_of(base::JsonValue reply) {
  auto data = reply.find("data");
  if (data == reply.end()) return base::fail(kModelResponseInvalid, "no data");
  if (!base::check_json_safe_integers(*data))
    return base::fail(kModelResponseInvalid, "a number that is not a safe integer");
  return std::move(*data);
}

}  // namespace

maker_api::HttpClientSettings paid_model_client_settings() {
  return {.connect_timeout = std::chrono::seconds(5),
          .request_timeout = std::chrono::seconds(15),
          .max_redirects = 0,
          .max_body_bytes = kMaxEnvelopeBytes};
}

base::Result<base::JsonValue> send_paid_model_request(std::string_view method,
                                                      std::string_view path, std::string_view token,
                                                      const std::optional<base::JsonValue>& body) {
  auto client = maker_api::make_http_client(paid_model_client_settings());
  if (!client) return base::fail(kModelPaidUnavailable, client.error().code);
  auto url = maker_api::join_api_url(maker_api::default_api_base_url_from_environment(), path);
  if (!url) return base::fail(kModelNetworkFailed, "the API base URL is not usable");

  maker_api::HttpRequest request{.method = std::string(method), .url = std::move(*url)};
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
  if (body) {
    request.body = base::write_json(*body);
    request.content_type = "application/json";
  }
  // This is what leads to the status_only outcome for a 401, which read_paid_model_reply reports
  // as a login error without a body to map.
  request.reads_body = reads_body_unless_refused;
  maker_api::HttpReply reply = (*client)->send(request);
  return unwrap_paid_model_reply(reply);
}

base::Result<base::JsonValue> unwrap_paid_model_reply(maker_api::HttpReply& reply) {
  auto parsed = read_paid_model_reply(reply);
  if (!parsed) return parsed;
  // A 2xx status alone is not enough: a 200 with {"code":401} and no known message falls through
  // to the mapping and gives "model_login_required".
  if (is_success_envelope(reply.status, *parsed)) return data_of(std::move(*parsed));
  return base::fail(map_paid_model_error(*parsed), "status " + std::to_string(reply.status));
}

base::Result<base::JsonValue> read_paid_model_reply(maker_api::HttpReply& reply) {
  switch (reply.outcome) {
    // Both outcomes share one code, so a caller cannot tell from it whether the request reached
    // the service.
    case HttpOutcome::not_sent:
    case HttpOutcome::no_response:
      return base::fail(kModelNetworkFailed, std::move(reply.detail));
    case HttpOutcome::status_only:
      return base::fail(kModelLoginRequired, "status " + std::to_string(reply.status));
    case HttpOutcome::body_failed:
      // An oversized reply did come, so it counts as a bad answer; a body that broke off for
      // another reason counts as a network failure.
      if (reply.body_too_large) return base::fail(kModelResponseInvalid, std::move(reply.detail));
      return base::fail(kModelNetworkFailed, std::move(reply.detail));
    case HttpOutcome::complete:
      break;
  }
  auto parsed = base::parse_json_value(reply.body);
  if (!parsed) return base::fail(kModelResponseInvalid, "the reply is not JSON");
  return std::move(*parsed);
}

base::Result<base::JsonValue> call_paid_model_api(const account::AuthTokenStorage& storage,
                                                  std::string_view method, std::string_view path,
                                                  const std::optional<base::JsonValue>& body) {
  auto token = usable_token(storage);
  if (!token) return model_login_required_error();
  return send_paid_model_request(method, path, *token, body);
}

base::Result<base::JsonValue> call_recharge_api(const account::AuthTokenStorage& storage,
                                                std::string_view method, std::string_view path,
                                                const std::optional<base::JsonValue>& body) {
  auto token = usable_token(storage);
  if (!token) return model_login_required_error();
  auto data = send_paid_model_request(method, path, *token, body);
  if (!data) return data;
  // The request has already been made at this point, so this error does not mean that the service
  // did nothing; only its data is withheld. A logout during the request gives nullopt, which
  // differs from the token as well. A failed request has returned its own error above.
  if (usable_token(storage) != token)
    return base::fail(kModelLoginRequired, "the login changed during the request");
  return data;
}

std::string map_paid_model_error(const base::JsonValue& reply) {
  if (!reply.is_object()) return std::string(kModelPaidUnavailable);
  // The message is tried before the numeric code because it is more specific: a known service code
  // wins even beside "code" 401. Text outside kServiceCodes is not passed on; the code then
  // decides.
  if (auto message = reply.find("message"); message != reply.end() && message->is_string()) {
    const auto& text = message->get_ref<const std::string&>();
    if (std::ranges::find(kServiceCodes, text) != kServiceCodes.end()) return text;
  }
  if (auto code = reply.find("code");
      code != reply.end() && code->is_number_integer() && *code == 401)
    return std::string(kModelLoginRequired);
  return std::string(kModelPaidUnavailable);
}

}  // namespace wendle::services::paid_model
