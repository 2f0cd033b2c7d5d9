// The PDF of a page output the sidecar has prepared, read through the router.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::commands {

inline constexpr std::string_view kPageOutputIdInvalid = "page_output_id_invalid";
inline constexpr std::chrono::seconds kPageOutputDeadline{120};

// The session id and the output id must each be 1 to 128 ASCII letters, digits, "-" and "_",
// else "page_output_id_invalid" and nothing is sent. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> fetch_page_output_pdf(
    const editor::sidecar::SidecarClient& client, std::string_view session_id,
    std::string_view output_id);

}  // namespace wendle::commands
