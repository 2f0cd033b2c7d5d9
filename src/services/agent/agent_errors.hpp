// The error codes of the AI agent that reach the front end.
#pragma once

#include <string_view>

namespace wendle::services::agent {

inline constexpr std::string_view kAgentQuestionInvalid = "agent_question_invalid";
inline constexpr std::string_view kAgentModelUnavailable = "agent_model_unavailable";
inline constexpr std::string_view kAgentRequestInvalid = "agent_request_invalid";
inline constexpr std::string_view kAgentSessionInvalid = "agent_session_invalid";
inline constexpr std::string_view kAgentLoginRequired = "agent_login_required";
// The agent's HTTP client cannot be made, or a request to the agent API got no response (or could
// not be sent at all).
inline constexpr std::string_view kAgentNetworkFailed = "agent_network_failed";
inline constexpr std::string_view kAgentTicketFailed = "agent_ticket_failed";
inline constexpr std::string_view kAgentTicketInvalid = "agent_ticket_invalid";
inline constexpr std::string_view kAgentConcurrencyLimit = "agent_concurrency_limit";
inline constexpr std::string_view kAgentQuotaExceeded = "agent_quota_exceeded";
inline constexpr std::string_view kAgentNotConfigured = "agent_not_configured";
// A job of the agent's commands ended without a result (it threw, or no worker ran it).
inline constexpr std::string_view kAgentSidecarFailed = "agent_sidecar_failed";
inline constexpr std::string_view kAgentResponseInvalid = "agent_response_invalid";
inline constexpr std::string_view kAgentLinkInvalid = "agent_link_invalid";

inline constexpr std::string_view kAgentExtractIdInvalid = "agent_extract_id_invalid";
inline constexpr std::string_view kAgentExtractPreviewPageInvalid =
    "agent_extract_preview_page_invalid";
inline constexpr std::string_view kAgentExtractPreviewInvalid = "agent_extract_preview_invalid";
inline constexpr std::string_view kAgentExtractDigestMismatch = "agent_extract_digest_mismatch";
inline constexpr std::string_view kAgentExtractPathInvalid = "agent_extract_path_invalid";
inline constexpr std::string_view kAgentExtractSourcePathForbidden =
    "agent_extract_source_path_forbidden";

}  // namespace wendle::services::agent
