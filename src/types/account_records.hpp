// The signed-in account as the front end sees it, and the records of a QR-code sign-in.
#pragma once

#include <optional>
#include <string>

#include "base/json_record.hpp"

namespace wendle::types {

// The account part of the maker's account replies.
struct AccountInfo {
  std::optional<base::JsonValue> id;  // as the maker's API sent it
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  friend bool operator==(const AccountInfo&, const AccountInfo&) = default;
};

// The answer of the session, poll and logout commands; signed out it holds no account.
struct AuthSession {
  bool authenticated = false;
  std::optional<AccountInfo> account;
  friend bool operator==(const AuthSession&, const AuthSession&) = default;
};

struct WechatLoginPayload {
  std::string ticket;
  std::string qrcode;  // the image source of the sign-in QR code
  friend bool operator==(const WechatLoginPayload&, const WechatLoginPayload&) = default;
};

// The answer of the login poll once the QR code has been scanned.
struct LoginResponse {
  std::string token;
  AccountInfo account;
  friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

// Compact text for the front end.
std::string encode_auth_session(const AuthSession& session);
std::string encode_wechat_login_payload(const WechatLoginPayload& payload);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
// Every field may be missing, also from the end of the array form. Some of the maker's replies
// spell the avatar's key in snake case.
template <>
struct JsonRecord<types::AccountInfo> {
  using R = types::AccountInfo;
  static constexpr auto spec = record<R>("AccountInfo", UnknownKeys::ignore,
      absent_at_array_end(optional("id", &R::id)),
      absent_at_array_end(optional("name", &R::name)),
      also_read_as(absent_at_array_end(optional("avatarUrl", &R::avatar_url)), "avatar_url"));
};

// Signed out, `account` is left out rather than written as null.
template <>
struct JsonRecord<types::AuthSession> {
  using R = types::AuthSession;
  static constexpr auto spec = record<R>("AuthSession", UnknownKeys::ignore,
      required("authenticated", &R::authenticated),
      optional("account", &R::account, WhenAbsent::omit));
};

template <>
struct JsonRecord<types::WechatLoginPayload> {
  using R = types::WechatLoginPayload;
  static constexpr auto spec = record<R>("WechatLoginPayload", UnknownKeys::ignore,
      required("ticket", &R::ticket),
      required("qrcode", &R::qrcode));
};

// A login without its account is no login: a null account is refused.
template <>
struct JsonRecord<types::LoginResponse> {
  using R = types::LoginResponse;
  static constexpr auto spec = record<R>("LoginResponse", UnknownKeys::ignore,
      required("token", &R::token),
      required("account", &R::account));
};
// clang-format on

}  // namespace wendle::base
