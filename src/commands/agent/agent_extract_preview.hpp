// One page of an agent extract as a picture: the rendered page fetched from the sidecar (15 s),
// checked to be a PNG of at most 4 MiB, and handed to the front end as a data URL it can show
// directly. Nothing is kept; every call fetches the page again.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"

namespace wendle::commands {

inline constexpr std::uint64_t kMaxExtractPreviewPage = 20;
inline constexpr std::size_t kMaxExtractPreviewBytes = std::size_t{4} << 20;

// "data:image/png;base64," and the page's bytes in padded standard Base64. Checked before
// anything is sent: both ids ("agent_extract_id_invalid"), then the page, one-based within the
// extract ("agent_extract_preview_page_invalid" unless 1 to 20). A reply that does not begin with
// the PNG signature or is longer than 4 MiB is "agent_extract_preview_invalid"; the sidecar
// start's and the router's codes pass through. Blocks: worker threads only.
[[nodiscard]] base::Result<std::string> fetch_agent_extract_preview(const SidecarAccess& sidecar,
                                                                    std::string_view session_id,
                                                                    std::string_view output_id,
                                                                    std::uint64_t page_number);

}  // namespace wendle::commands
