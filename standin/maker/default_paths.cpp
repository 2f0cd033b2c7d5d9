/*
 * Picks the built-in answer for a request by path and method, and tries the agent's paths before
 * giving up with a 404. Sign-in runs across three handlers: qr_code issues a ticket, login_ticket
 * is polled until that ticket has an account, and token_info then looks the account up by its
 * token. State that must outlive a request, such as tickets and seen event ids, is kept in
 * MakerAccounts.
 */
#include "default_paths.hpp"

#include <string>

#include "agent_paths.hpp"
#include "maker_envelope.hpp"
#include "qr_code_image.hpp"

namespace wendle::standin::maker {
namespace {

constexpr std::string_view kBundle = "com.velmora.brannock";
// What the sign-in code says: a link that names the ticket, as a phone would read it.
constexpr std::string_view kSignInLink = "https://maker.invalid/wechat/sign-in?ticket=";

// The member `key` of an object, or null.
nlohmann::json member(const nlohmann::json& value, const char* key) {
  // value() throws on a non-object, so the type test lets callers probe any body, even one that is
  // not an object, and simply get null.
  return value.is_object() ? value.value(key, nlohmann::json()) : nlohmann::json();
}

ScriptedReply token_info(const httplib::Request& request, MakerAccounts& accounts) {
  // The whole header value is the lookup key; no "Bearer" prefix is taken off, unlike on the
  // agent's paths.
  auto account = accounts.account_of(request.get_header_value("Authorization"));
  if (!account) return maker_refusal(401, "token refused");
  return maker_success(std::move(*account));
}

ScriptedReply qr_code(MakerAccounts& accounts) {
  std::string ticket = accounts.issue_ticket();
  // The link is built before the ticket is moved into the reply, so the image and the reply name
  // the same ticket.
  auto image = qr_code_data_url(std::string(kSignInLink) + ticket);
  if (!image) return maker_refusal(500, "the QR code cannot be drawn");
  return maker_success({{"ticket", std::move(ticket)}, {"qrcode", std::move(*image)}});
}

ScriptedReply login_ticket(const httplib::Request& request, MakerAccounts& accounts) {
  auto login = accounts.login_of(request.get_param_value("ticket"));
  // login_of gives nothing both for an unknown ticket and for one not yet scanned, so the two get
  // the same answer.
  if (!login) return maker_refusal(404, "login pending");
  return maker_success(std::move(*login));
}

ScriptedReply event_batch(const httplib::Request& request, MakerAccounts& accounts) {
  const auto body = request_json(request);
  if (!member(body, "events").is_array()) {
    return maker_refusal(400, "events missing");
  }
  nlohmann::json accepted = nlohmann::json::array();
  nlohmann::json duplicated = nlohmann::json::array();
  nlohmann::json rejected = nlohmann::json::array();
  // Indexing a const JSON object needs the key to exist, which the array check above has
  // established. Events are judged one by one, so a bad one does not spoil the batch.
  for (const auto& event : body["events"]) {
    const auto id = member(event, "eventId");
    if (!id.is_string()) {
      rejected.push_back({{"eventId", ""}, {"code", "event_id_missing"}});
    } else if (accounts.store_event(id.get<std::string>())) {
      accepted.push_back(id);
    } else {
      duplicated.push_back(id);
    }
  }
  return maker_success({{"acceptedEventIds", std::move(accepted)},
                        {"duplicatedEventIds", std::move(duplicated)},
                        {"rejected", std::move(rejected)}});
}

ScriptedReply version_check(const httplib::Request& request) {
  const auto body = request_json(request);
  // Parsed integers count as unsigned only when they are not negative, so 0 and 12 pass while -1,
  // 1.5 and "12" are refused.
  if (member(body, "bundle") != std::string(kBundle) ||
      !member(body, "version_num").is_number_unsigned()) {
    return maker_refusal(400, "bundle or version_num missing");
  }
  return maker_success({{"is_upgrade", false}, {"upgrade", nullptr}});
}

ScriptedReply problem_report(const httplib::Request& request, MakerAccounts& accounts) {
  // Sign-in is checked before the body, so a signed-out caller sees the login refusal even when
  // the report is malformed.
  if (!accounts.account_of(request.get_header_value("Authorization"))) {
    return json_reply(200, {{"code", 401}, {"message", "report_login_required"}});
  }
  const auto body = request_json(request);
  if (!member(body, "id").is_string()) {
    return maker_refusal(400, "report id missing");
  }
  return maker_success({{"id", body["id"]}, {"attachmentStatus", "none"}});
}

}  // namespace

ScriptedReply default_reply(const httplib::Request& request, std::string_view api_path,
                            MakerAccounts& accounts) {
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  // Only the three GET paths below require this header; version_check looks for the bundle in the
  // body instead.
  const bool bundled = request.get_header_value("bundle") == kBundle;
  if (api_path == "/api/account/token/info" && get) {
    return bundled ? token_info(request, accounts) : maker_refusal(400, "bundle missing");
  }
  if (api_path == "/api/wechat/subscribe/qrcode" && get) {
    return bundled ? qr_code(accounts) : maker_refusal(400, "bundle missing");
  }
  if (api_path == "/api/account/login/ticket" && get) {
    return bundled ? login_ticket(request, accounts) : maker_refusal(400, "bundle missing");
  }
  if (api_path == "/api/tracking/events/batch" && post) return event_batch(request, accounts);
  if (api_path == "/api/sdk-version/check" && post) return version_check(request);
  if (api_path == "/api/pdf-reports" && post) return problem_report(request, accounts);
  if (auto agent = agent_reply(request, api_path, accounts)) return std::move(*agent);
  return maker_refusal(404, "not found");
}

}  // namespace wendle::standin::maker
