// The account service's managed state: where the maker's API is, the HTTP client of the account's
// requests and the token protector of this process.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app/states/api_base_url.hpp"
#include "base/result.hpp"
#include "platform/token_protector.hpp"
#include "services/account/account_client_settings.hpp"
#include "services/maker_api/http_client.hpp"

namespace wendle::app {

struct AuthState {
  AuthState() : AuthState(services::account::account_http_client_settings()) {}
  // Tests shorten the client's limits or trust their own certificates.
  explicit AuthState(services::maker_api::HttpClientSettings http_settings)
      : api_base_url(api_base_url_from_environment()),
        http_client(services::maker_api::make_http_client(std::move(http_settings))) {}
  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;

  const std::string api_base_url;
  // Shared by every account request; when it could not be built, each request fails as a network
  // failure.
  const base::Result<std::shared_ptr<const services::maker_api::HttpClient>> http_client;

  // The one protector of the process, made by the account gate at its first use from the
  // application data folder; never replaced afterwards.
  std::mutex protector_mutex;
  std::unique_ptr<platform::TokenProtector> protector;
  // Stands in while the data folder cannot be determined: the token operations fail before using
  // it.
  platform::TokenProtector storeless_protector{{}};
};

}  // namespace wendle::app
