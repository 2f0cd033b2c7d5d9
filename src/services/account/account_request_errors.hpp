// The error codes of the account's requests to the maker's API that reach the front end.
#pragma once

#include <string_view>

namespace wendle::services::account {

// The API base URL followed by the path is not an absolute URL.
inline constexpr std::string_view kAuthConfigurationInvalid = "auth_configuration_invalid";
// The request did not complete: connection, TLS, or a timeout before the response head.
inline constexpr std::string_view kAuthNetworkFailed = "auth_network_failed";
// A status outside 200..299, or an envelope whose code is not 0.
inline constexpr std::string_view kAuthRequestFailed = "auth_request_failed";
// The body could not be read, is not the expected envelope, or has code 0 without a payload.
inline constexpr std::string_view kAuthResponseInvalid = "auth_response_invalid";
// Nobody is signed in, or the server refused the stored token (which is deleted).
inline constexpr std::string_view kAuthRequired = "auth_required";

}  // namespace wendle::services::account
