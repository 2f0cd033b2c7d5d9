// The one HTTP client of the maker's API: TLS always verified, plain http only to this machine,
// the environment's proxies for every other host, redirects only to https.
#pragma once

#include <memory>

#include "base/result.hpp"
#include "services/maker_api/http_client_settings.hpp"
#include "services/maker_api/http_exchange.hpp"

namespace wendle::services::maker_api {

class HttpClient {
 public:
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and waits for its outcome, within the request's timeout. Redirects are
  // followed up to the settings' count, to https URLs only (any other is a refused redirect, no
  // response), and "Authorization" is dropped once a redirect leaves the request's origin.
  //
  // Any thread; one client carries any number of requests at once.
  [[nodiscard]] HttpReply send(const HttpRequest& request) const;

  const HttpClientSettings& settings() const { return settings_; }

 private:
  explicit HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}
  friend base::Result<std::shared_ptr<const HttpClient>> make_http_client(HttpClientSettings);

  HttpClientSettings settings_;
};

// Fails with kClientUnavailable when the HTTP library cannot be set up.
[[nodiscard]] base::Result<std::shared_ptr<const HttpClient>> make_http_client(
    HttpClientSettings settings);

}  // namespace wendle::services::maker_api
