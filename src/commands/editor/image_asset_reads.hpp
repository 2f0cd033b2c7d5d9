// Reads of a library image through the sidecar: its information (id, width, height) or its bytes
// through the checked resource stream. Ids are checked before anything is sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_frame.hpp"

namespace wendle::commands {

inline constexpr std::string_view kImageAssetPrefix = "image-local-";
inline constexpr std::string_view kImageAssetInvalid = "editor_image_asset_invalid";
inline constexpr std::chrono::seconds kImageAssetDeadline{15};

// "image-local-" and 64 hexadecimal digits of either case.
[[nodiscard]] bool is_image_asset_id(std::string_view id);

// The bytes of a library image: the id is checked ("editor_image_asset_invalid") before the
// client is ensured, then read as fetch_image_asset_info does with the bytes asked for.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_image_asset_bytes(
    const SidecarAccess& sidecar, std::string_view asset_id);

// A library image, checked first ("editor_image_asset_invalid"): with `bytes`, its whole file
// through the resource byte stream (a ByteReply); without, its information as JSON text (a
// JsonReply). Either within kImageAssetDeadline.
[[nodiscard]] base::Result<editor::router::RouteReply> fetch_image_asset_info(
    const editor::sidecar::SidecarClient& client, std::string_view asset_id, bool bytes);

}  // namespace wendle::commands
