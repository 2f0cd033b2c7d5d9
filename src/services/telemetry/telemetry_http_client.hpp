// The limits of the HTTP client that every telemetry upload of a run shares.
#pragma once

#include "services/maker_api/http_client_settings.hpp"

namespace wendle::services::telemetry {

// 5 s to connect, 10 s for the whole exchange.
maker_api::HttpClientSettings telemetry_http_client_settings();

}  // namespace wendle::services::telemetry
