// The error codes of the update check and of opening the offered download.
#pragma once

#include <string_view>

namespace wendle::services::update {

// The API base does not parse as an absolute URL, or the check's path cannot be resolved on it.
inline constexpr std::string_view kUpdateInvalidEndpoint = "UPDATE_INVALID_ENDPOINT";
// No client, no response, a 4xx/5xx status, or a reply code other than 0.
inline constexpr std::string_view kUpdateCheckFailed = "UPDATE_CHECK_FAILED";
// The current version is not a major.minor.patch text.
inline constexpr std::string_view kUpdateInvalidVersion = "UPDATE_INVALID_VERSION";
// The body is unreadable, not a check reply, or announces an upgrade that cannot be one.
inline constexpr std::string_view kUpdateInvalidResponse = "UPDATE_INVALID_RESPONSE";
// The offered or stored download link is not a plain http(s) URL with a host.
inline constexpr std::string_view kUpdateInvalidDownload = "UPDATE_INVALID_DOWNLOAD";
// The lock over the stored link was left by a holder that failed.
inline constexpr std::string_view kUpdateStateFailed = "UPDATE_STATE_FAILED";
// No check has offered an upgrade, or the last one offered none.
inline constexpr std::string_view kUpdateNoDownload = "UPDATE_NO_DOWNLOAD";

// The maker's identifier of this product family; an offered upgrade must carry it.
inline constexpr std::string_view kProductBundle = "com.velmora.brannock";

}  // namespace wendle::services::update
