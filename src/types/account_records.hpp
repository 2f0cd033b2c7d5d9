// The signed-in account as the front end sees it, and the start of a QR-code sign-in.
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

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::AccountInfo> {
  using R = types::AccountInfo;
  static constexpr auto spec = record<R>("AccountInfo", UnknownKeys::ignore,
      optional("id", &R::id),
      optional("name", &R::name),
      optional("avatarUrl", &R::avatar_url));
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
// clang-format on

}  // namespace wendle::base
