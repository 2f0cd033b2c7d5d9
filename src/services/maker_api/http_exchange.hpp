// One request to the maker's API and what became of it.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace wendle::services::maker_api {

struct HttpHeader {
  std::string name;
  std::string value;
};

// 200..299.
bool is_success_status(int status);

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute
  // Sent in this order. A value holding a control character keeps the request from being sent.
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;
  std::string content_type;  // sent as "Content-Type" with the body only
  // Replaces the client's request timeout for this request.
  std::optional<std::chrono::milliseconds> timeout;
  // Whether the body of a reply with this status is read at all; the others end at their head.
  bool (*reads_body)(int status) = is_success_status;
  // A stop requested before or while the request runs abandons it at once: the transfer ends at
  // libcurl's next progress call, as no response.
  std::stop_token stop;
};

enum class HttpOutcome {
  // Refused before anything went out: a URL that is not absolute http(s), plain http to a host
  // that is not loopback, a header name or value the protocol cannot carry.
  not_sent,
  // No response head arrived: connection, TLS, proxy, timeout, or a redirect that was refused.
  no_response,
  // A response head whose status the request did not want a body for; the body was not read.
  status_only,
  // The head and the whole body.
  complete,
  // A head, then the body failed: cut short, larger than the client's cap (body_too_large), or
  // timed out.
  body_failed,
};

struct HttpReply {
  HttpOutcome outcome = HttpOutcome::no_response;
  int status = 0;    // for status_only, complete and body_failed
  std::string body;  // for complete
  bool timed_out = false;
  // For body_failed: the head announced, or the bytes that came brought, more than the client's
  // cap; nothing beyond the cap was kept.
  bool body_too_large = false;
  // For diagnostics only: never a URL's path or query, a header value or a body.
  std::string detail;
};

}  // namespace wendle::services::maker_api
