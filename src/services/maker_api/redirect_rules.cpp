/*
 * Says which statuses are redirects and rewrites the message for the next hop.
 */
#include "services/maker_api/redirect_rules.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/ascii_case.hpp"

namespace wendle::services::maker_api {
namespace {

bool is_authorization(std::string_view name) {
  return base::equals_ignoring_ascii_case(name, "authorization");
}

}  // namespace

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HopMessage redirected_message(HopMessage message, int status, bool same_origin) {
  // A PUT answered with 301 keeps its method and body, and a HEAD stays a HEAD even on 303; 307
  // and 308 leave both alone.
  const bool becomes_get = (status == 303 && message.method != "HEAD") ||
                           ((status == 301 || status == 302) && message.method == "POST");
  if (becomes_get) {
    message.method = "GET";
    message.body.reset();
    message.content_type.clear();
  }
  if (!same_origin) {
    // Names match in any letter case, and every matching entry goes, not just the first.
    std::erase_if(message.headers, [](const HttpHeader& h) { return is_authorization(h.name); });
  }
  return message;
}

}  // namespace wendle::services::maker_api
