// The update check: one POST to the maker's API with this version's number, the reply judged, and
// the offered download link kept for a later opening.
#pragma once

#include <string>

#include "base/result.hpp"
#include "services/maker_api/http_client_settings.hpp"
#include "services/update/download_link_slot.hpp"
#include "types/update_records.hpp"

namespace wendle::services::update {

struct UpdateCheckRequest {
  // The configured base of the maker's API; only its origin is used.
  std::string api_base_url;
  // This application's version text.
  std::string current_version;
  // A client is built for every check and dropped after it.
  maker_api::HttpClientSettings client_settings;
};

// Asks "/api/sdk-version/check" at the origin of the base (its path, query and fragment are
// replaced) with {"bundle", "version_num"} and no "bundle" or "Authorization" header. The result's
// upgrade still holds its download link. Errors: "UPDATE_INVALID_ENDPOINT" (nothing sent),
// "UPDATE_INVALID_VERSION" (nothing sent), "UPDATE_CHECK_FAILED" (no client, no response, status
// 400..599), "UPDATE_INVALID_RESPONSE" (the body cannot be read or decoded), and those of
// parse_update_response. Blocks for the exchange: worker threads only.
[[nodiscard]] base::Result<types::UpdateCheckResult> check_for_update(
    const UpdateCheckRequest& request);

// check_for_update, then the offered link (or none) replaces the slot's content; a failed check
// leaves the slot alone. Errors: those of check_for_update, "UPDATE_STATE_FAILED".
[[nodiscard]] base::Result<types::UpdateCheckResult> run_update_check(
    DownloadLinkSlot& slot, const UpdateCheckRequest& request);

}  // namespace wendle::services::update
