// The check every download link passes before it is kept or handed to the browser; the agent's
// link check uses it too.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "services/maker_api/parsed_url.hpp"

namespace wendle::services::update {

// `text` as libcurl's URL parser reads it, when it is an absolute http or https URL (scheme in
// any case) with a host and without a user name or password; `text` of the result is the
// parser's normalised form, the one to open. Errors: "UPDATE_INVALID_DOWNLOAD".
[[nodiscard]] base::Result<maker_api::ParsedUrl> validate_download_url(std::string_view text);

}  // namespace wendle::services::update
