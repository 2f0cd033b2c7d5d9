/*
 * Sends a request and follows its redirects itself, one transfer per hop. send parses and checks
 * the request once, then loops: run_transfer_hop makes one exchange, and a redirect yields the
 * next URL and a rewritten message. Refusals and failures come back as an HttpReply with a detail
 * text.
 */
#include "services/maker_api/http_client.hpp"

#include <curl/curl.h>

#include "services/maker_api/header_checks.hpp"
#include "services/maker_api/loopback_host.hpp"
#include "services/maker_api/maker_api_errors.hpp"
#include "services/maker_api/parsed_url.hpp"
#include "services/maker_api/redirect_rules.hpp"
#include "services/maker_api/transfer_hop.hpp"

namespace wendle::services::maker_api {
namespace {

using Clock = std::chrono::steady_clock;

HttpReply unsent(std::string detail) {
  return HttpReply{.outcome = HttpOutcome::not_sent, .detail = std::move(detail)};
}

HttpReply no_response(std::string detail, bool timed_out = false) {
  return HttpReply{
      .outcome = HttpOutcome::no_response, .timed_out = timed_out, .detail = std::move(detail)};
}

// The refusal of a request that must not go out, or nothing.
std::optional<std::string> refusal_of(const HttpRequest& request, const ParsedUrl& url) {
  if (url.scheme != "http" && url.scheme != "https") return "the URL is not http or https";
  if (url.scheme == "http" && !is_loopback_host(url.host)) {
    return "plain http is only for this machine";
  }
  for (const auto& header : request.headers) {
    if (!is_valid_header_name(header.name)) return "a header name is not a token";
    if (!is_valid_header_value(header.value)) {
      return "the value of header " + header.name + " holds a control character";
    }
  }
  if (request.body && !is_valid_header_value(request.content_type)) {
    return "the content type holds a control character";
  }
  return std::nullopt;
}

}  // namespace

// Gives back the one successful curl_global_init that make_http_client made for this client.
HttpClient::~HttpClient() { curl_global_cleanup(); }

HttpReply HttpClient::send(const HttpRequest& request) const {
  auto url = parse_absolute_url(request.url);
  if (!url) return unsent("the URL is not absolute");
  if (auto refusal = refusal_of(request, *url)) return unsent(std::move(*refusal));

  // Fixed before the first hop, so redirects share the time: with 15 s allowed and 4 s spent, the
  // next hop gets 11 s.
  const auto deadline = Clock::now() + request.timeout.value_or(settings_.request_timeout);
  HopMessage message{request.method, request.headers, request.body, request.content_type};
  for (int redirects = 0;; ++redirects) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast rounds down, so less than 1 ms left already counts as timed out.
    if (left.count() <= 0) return no_response("timed out between redirects", true);
    if (request.stop.stop_requested()) return no_response("abandoned");
    HopLimits limits{.timeout = left,
                     .stop_at_redirects = settings_.max_redirects > 0,
                     .reads_body = request.reads_body,
                     .stop = request.stop};
    HopResult hop = run_transfer_hop(*url, message, limits, settings_);
    if (!hop.redirect_location) return std::move(hop.reply);
    // Compared before the count goes up: with a limit of 10, ten redirects are followed and the
    // eleventh ends the request.
    if (redirects == settings_.max_redirects) {
      return no_response("more than " + std::to_string(redirects) + " redirects");
    }
    auto next = resolve_url_reference(url->text, *hop.redirect_location);
    // Stricter than the first hop: a redirect to plain http is refused even when it points to this
    // machine.
    if (!next || next->scheme != "https") {
      return no_response("a redirect to a URL that is not https was refused");
    }
    // Must come before url is replaced, as same_origin compares the hop just made with the next. A
    // header dropped here stays dropped, even if a later redirect leads back.
    message = redirected_message(std::move(message), hop.reply.status, same_origin(*url, *next));
    url = std::move(next);
  }
}

base::Result<std::shared_ptr<const HttpClient>> make_http_client(HttpClientSettings settings) {
  // Counted by libcurl (and safe from any thread in the versions we build with); each client
  // releases its share when it ends.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return base::fail(kClientUnavailable);
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<const HttpClient>(new HttpClient(std::move(settings)));
}

}  // namespace wendle::services::maker_api
