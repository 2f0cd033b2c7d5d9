/*
 * Signs in by QR code with two requests: one fetches a ticket, the other is repeated with that
 * ticket until a login comes back. No state is kept between polls, so the caller holds the ticket,
 * decides when to ask again and stores the token it receives.
 */
#include "services/account/wechat_sign_in.hpp"

#include "base/hex.hpp"
#include "base/utf8.hpp"

namespace wendle::services::account {
namespace {

constexpr std::string_view kQrCodePath = "/api/wechat/subscribe/qrcode?qrcode=1";
constexpr std::string_view kTicketPath = "/api/account/login/ticket";
constexpr int kStatusNotFound = 404;

// application/x-www-form-urlencoded: the unreserved bytes as they are, a blank as "+", every
// other byte as "%XX".
std::string form_encoded(std::string_view text) {
  std::string out;
  // The byte is unsigned so that values from 0x80 up give a table index of 8 to 15 and not a
  // negative one. As an example, "a b+" becomes "a+b%2B".
  for (const unsigned char byte : text) {
    const bool keeps = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                       byte == '_';
    if (keeps) {
      out += static_cast<char>(byte);
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += base::kUpperHexDigits[byte >> 4];
      out += base::kUpperHexDigits[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

base::Result<types::WechatLoginPayload> request_wechat_login(const AccountApi& api) {
  auto url = account_url(api, kQrCodePath);
  if (!url) return base::fail(url.error());
  auto reply = send_account_request(api, std::move(*url), std::nullopt);
  if (!reply) return base::fail(reply.error());
  return account_payload<types::WechatLoginPayload>(*reply,
                                                    types::parse_tea_response_wechat_login_payload);
}

base::Result<std::optional<types::LoginResponse>> poll_wechat_login(const AccountApi& api,
                                                                    std::string_view ticket) {
  auto url = account_url(api, kTicketPath);
  if (!url) return base::fail(url.error());
  // The ticket is encoded so that a "&" or "#" inside it cannot end the parameter early.
  auto reply = send_account_request(api, *url + "?ticket=" + form_encoded(ticket), std::nullopt);
  if (!reply) return base::fail(reply.error());
  // The status and the code are judged here and not by account_payload, which would report a 404
  // or a non-zero code as an error, whereas both mean "ask again" for a ticket.
  if (reply->outcome == maker_api::HttpOutcome::status_only) {
    if (reply->status == kStatusNotFound) return std::nullopt;
    return base::fail(kAuthRequestFailed, "status " + std::to_string(reply->status));
  }
  auto envelope = types::parse_tea_response_login_response(reply->body);
  if (!envelope) return base::fail(kAuthResponseInvalid, "not an envelope of a login");
  // Every code but 0 means the code has not been scanned and accepted yet.
  if (envelope->code != 0) return std::nullopt;
  if (!envelope->data) return base::fail(kAuthResponseInvalid, "no payload");
  if (base::trim_unicode_whitespace(envelope->data->token).empty())
    return base::fail(kAuthResponseInvalid, "login without a token");
  return std::move(*envelope->data);
}

}  // namespace wendle::services::account
