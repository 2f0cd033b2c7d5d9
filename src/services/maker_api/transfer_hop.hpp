// One request and response on the wire through libcurl, without following redirects: the client
// decides about every redirect itself.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "services/maker_api/http_client_settings.hpp"
#include "services/maker_api/http_exchange.hpp"
#include "services/maker_api/parsed_url.hpp"

namespace wendle::services::maker_api {

// What goes out on one hop; a redirect may change it for the next.
struct HopMessage {
  std::string method;
  std::vector<HttpHeader> headers;  // already checked
  std::optional<std::string> body;
  std::string content_type;
};

struct HopLimits {
  std::chrono::milliseconds timeout;  // the rest of the request's time
  bool stop_at_redirects = false;     // end the hop at a redirect's head instead of reading it
  bool (*reads_body)(int status) = is_success_status;
  std::stop_token stop;  // abandons the hop
};

struct HopResult {
  HttpReply reply;
  // Set when the hop ended at the head of a redirect to follow (reply.status is its status).
  std::optional<std::string> redirect_location;
};

// Any thread; every call has its own transfer.
HopResult run_transfer_hop(const ParsedUrl& url, const HopMessage& message, const HopLimits& limits,
                           const HttpClientSettings& settings);

}  // namespace wendle::services::maker_api
