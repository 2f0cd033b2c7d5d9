/*
 * Supplies the time limits for telemetry uploads; connecting counts toward the ten seconds, so a
 * slow connect shortens what remains.
 */
#include "services/telemetry/telemetry_http_client.hpp"

namespace wendle::services::telemetry {

maker_api::HttpClientSettings telemetry_http_client_settings() {
  return {.connect_timeout = std::chrono::seconds(5), .request_timeout = std::chrono::seconds(10)};
}

}  // namespace wendle::services::telemetry
