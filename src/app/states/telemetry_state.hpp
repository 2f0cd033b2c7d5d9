// The telemetry service's managed state: where the maker's API is, the random session id of this
// run, the HTTP client of the uploads and the lock over the queue file "events.json". The client
// and the lock are shared with the uploads still running, which may outlive a command.
#pragma once

#include <memory>
#include <string>

#include "app/states/api_base_url.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/telemetry/telemetry_http_client.hpp"
#include "services/telemetry/telemetry_queue_lock.hpp"

namespace wendle::app {

struct TelemetryState {
  explicit TelemetryState(std::string session_id)
      : api_base_url(api_base_url_from_environment()),
        session_id(std::move(session_id)),
        http_client(make_upload_client()),
        queue_lock(std::make_shared<services::telemetry::TelemetryQueueLock>()) {}
  TelemetryState(const TelemetryState&) = delete;
  TelemetryState& operator=(const TelemetryState&) = delete;

  const std::string api_base_url;
  const std::string session_id;  // a UUID text, new for every run
  // Null only when the HTTP library could not be set up, which stops start-up.
  const std::shared_ptr<const services::maker_api::HttpClient> http_client;
  const std::shared_ptr<services::telemetry::TelemetryQueueLock> queue_lock;

 private:
  static std::shared_ptr<const services::maker_api::HttpClient> make_upload_client() {
    auto client = services::maker_api::make_http_client(
        services::telemetry::telemetry_http_client_settings());
    return client ? std::move(*client) : nullptr;
  }
};

}  // namespace wendle::app
