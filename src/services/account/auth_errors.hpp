// The error codes of the account layer that reach the front end.
#pragma once

#include <string_view>

namespace wendle::services::account {

// The application data folder cannot be determined.
inline constexpr std::string_view kAuthStorageUnavailable = "auth_storage_unavailable";
// The token file exists but cannot be read, or holds neither a protected token nor UTF-8 text.
inline constexpr std::string_view kAuthStorageReadFailed = "auth_storage_read_failed";
// The folder cannot be made or the token file cannot be written.
inline constexpr std::string_view kAuthStorageWriteFailed = "auth_storage_write_failed";
// The token file exists but cannot be deleted.
inline constexpr std::string_view kAuthStorageClearFailed = "auth_storage_clear_failed";

// The account's requests to the maker's API.
inline constexpr std::string_view kAuthConfigurationInvalid = "auth_configuration_invalid";
inline constexpr std::string_view kAuthNetworkFailed = "auth_network_failed";
inline constexpr std::string_view kAuthRequestFailed = "auth_request_failed";
inline constexpr std::string_view kAuthResponseInvalid = "auth_response_invalid";
inline constexpr std::string_view kAuthRequired = "auth_required";

}  // namespace wendle::services::account
