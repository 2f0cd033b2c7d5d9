// What a decoded check reply offers, judged against the running version.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "types/update_records.hpp"

namespace wendle::services::update {

// The result for the front end, the upgrade as received (its link included) or none. A reply is
// refused when its code is not 0 ("UPDATE_CHECK_FAILED"), when it has no data or announces an
// upgrade that is missing, for another product family, without a version or not newer than
// `current_version` ("UPDATE_INVALID_RESPONSE"), when `current_version` is no version
// ("UPDATE_INVALID_VERSION"), or when the link fails validate_download_url
// ("UPDATE_INVALID_DOWNLOAD"). An upgrade beside "is_upgrade" false is ignored.
[[nodiscard]] base::Result<types::UpdateCheckResult> parse_update_response(
    types::CheckResponse reply, std::string_view current_version);

}  // namespace wendle::services::update
