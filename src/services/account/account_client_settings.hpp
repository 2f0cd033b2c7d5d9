// The limits of the HTTP client that carries the account's requests.
#pragma once

#include <chrono>

#include "services/maker_api/http_client_settings.hpp"

namespace wendle::services::account {

// 5 s to connect, 15 s from the start of connecting to the last body byte.
inline maker_api::HttpClientSettings account_http_client_settings() {
  return {.connect_timeout = std::chrono::seconds(5), .request_timeout = std::chrono::seconds(15)};
}

}  // namespace wendle::services::account
