// The account records' writers, compiled once here.
#include "types/account_records.hpp"

namespace wendle::types {

std::string encode_auth_session(const AuthSession& session) {
  return base::encode_to_text(session);
}

std::string encode_wechat_login_payload(const WechatLoginPayload& payload) {
  return base::encode_to_text(payload);
}

}  // namespace wendle::types
