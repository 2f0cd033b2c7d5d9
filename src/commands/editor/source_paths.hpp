// The route paths of a page's text sources: the list, read in pages of kSourcePageSize entries, and
// the detail of one source. Every value that goes into a path is checked first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::commands {

inline constexpr std::string_view kSourceInventoryQueryInvalid = "source_inventory_query_invalid";
inline constexpr std::uint64_t kSourcePageSize = 50;

// "/v1/editor/sessions/{session}/pages/{page}/sources?offset={offset}&limit=50", with
// "&revision={revision}" when one is given. "source_inventory_query_invalid" for a malformed
// session id, a revision that is not 64 hexadecimal digits, or an offset other than 0 without a
// revision.
[[nodiscard]] base::Result<std::string> source_inventory_path(
    std::string_view session_id, std::uint64_t page, std::uint64_t offset,
    std::optional<std::string_view> revision);

// "/v1/editor/sessions/{session}/pages/{page}/sources/{source}?revision={revision}&offset=
// {offset}". "source_inventory_query_invalid" for a malformed session id, or a revision or source
// id that is not 64 hexadecimal digits.
[[nodiscard]] base::Result<std::string> source_detail_path(std::string_view session_id,
                                                           std::uint64_t page,
                                                           std::string_view source_id,
                                                           std::string_view revision,
                                                           std::uint64_t offset);

}  // namespace wendle::commands
