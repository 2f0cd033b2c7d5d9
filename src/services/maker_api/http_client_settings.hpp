// The limits of one HTTP client of the maker's API; tests shorten them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace wendle::services::maker_api {

struct HttpClientSettings {
  // None: the transport's own connect timeout, bounded by the request timeout.
  std::optional<std::chrono::milliseconds> connect_timeout = std::chrono::seconds(5);
  // From the start of connecting until the last body byte, every redirect included.
  std::chrono::milliseconds request_timeout = std::chrono::seconds(15);
  // Redirects followed for one request; 0 hands a redirect to the caller as its status.
  int max_redirects = 10;
  // A longer body fails as a body.
  std::size_t max_body_bytes = std::size_t{16} << 20;
  // Certificates of the roots trusted in place of the system's (a test CA); none: the system's.
  std::optional<std::filesystem::path> ca_file;
};

}  // namespace wendle::services::maker_api
