// The raw bytes the front end reads itself: a byte range of one revision of a session's document,
// and the file of a library font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/states/editor_sidecar_state.hpp"
#include "commands/command_frame.hpp"

namespace wendle::commands {

using app::EditorSidecarState;

inline constexpr std::string_view kPdfRangeInvalid = "editor_pdf_range_invalid";
// The font every installation has without importing one.
inline constexpr std::string_view kBuiltinFontAssetId = "font-noto-sans-cjk-sc";

// Bytes `start` to `end`, both included, of the revision `artifact_revision_id`. A malformed
// session id and a range that ends before it starts (or that holds 2^64 bytes) are
// "editor_pdf_range_invalid", checked before the sidecar is started.
BytesResult editor_pdf_range(Application& app, EditorSidecarState& state, std::string session_id,
                             std::string artifact_revision_id, std::uint64_t start,
                             std::uint64_t end);

// The built-in font or "font-local-" and 64 hexadecimal digits; any other id is
// "editor_font_asset_invalid" before the sidecar is started.
BytesResult editor_font_bytes(Application& app, EditorSidecarState& state, std::string asset_id);

}  // namespace wendle::commands
