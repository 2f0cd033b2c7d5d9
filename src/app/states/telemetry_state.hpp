// The telemetry service's managed state: where the maker's API is, the random session id of this
// run and the queue of usage events. Until the telemetry service lands (settings, the persisted
// queue and its upload), recorded events stay in memory for the life of the run.
#pragma once

#include <string>
#include <vector>

#include "app/states/api_base_url.hpp"
#include "base/json_value.hpp"
#include "base/poisonable_mutex.hpp"

namespace wendle::app {

struct UsageEvent {
  std::string name;
  base::JsonValue properties;  // a JSON object
};

struct TelemetryState {
  explicit TelemetryState(std::string session_id)
      : api_base_url(api_base_url_from_environment()), session_id(std::move(session_id)) {}
  TelemetryState(const TelemetryState&) = delete;
  TelemetryState& operator=(const TelemetryState&) = delete;

  const std::string api_base_url;
  const std::string session_id;  // a UUID text, new for every run
  base::PoisonableMutex<std::vector<UsageEvent>> queue;
};

}  // namespace wendle::app
