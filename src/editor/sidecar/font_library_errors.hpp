// The codes the font library answers with.
#pragma once

#include <string_view>

namespace wendle::editor::sidecar {

// Given when stat, open, fstat or a read of the font fails, except for an open refused because of
// a symbolic link.
inline constexpr std::string_view kEditorFontFileUnavailable = "editor_font_file_unavailable";
inline constexpr std::string_view kEditorFontFileInvalid = "editor_font_file_invalid";
// Checked twice, on the descriptor's status and on the bytes actually read.
inline constexpr std::string_view kEditorFontFileSizeInvalid = "editor_font_file_size_invalid";
// Only for a copy that could not be written; failing to take the name afterwards gives the next
// code.
inline constexpr std::string_view kEditorFontImportWriteFailed = "editor_font_import_write_failed";
// Followed by the system's text of the failure to take the published name.
inline constexpr std::string_view kEditorFontImportPublishFailed =
    "editor_font_import_publish_failed: ";
inline constexpr std::string_view kEditorSystemFontNotFound = "editor_system_font_not_found";
inline constexpr std::string_view kEditorFontAssetInvalid = "editor_font_asset_invalid";
inline constexpr std::string_view kEditorFontAssetNotFound = "editor_font_asset_not_found";
inline constexpr std::string_view kEditorFontDeleteFailed = "editor_font_delete_failed";
// Given before any reference or deferral is read or changed.
inline constexpr std::string_view kEditorFontLifecyclePoisoned = "editor_font_lifecycle_poisoned";
inline constexpr std::string_view kEditorFontReferenceSessionInvalid =
    "editor_font_reference_session_invalid";
// With the limit of 256, a list naming one id 257 times is refused.
inline constexpr std::string_view kEditorFontReferencesTooMany = "editor_font_references_too_many";

}  // namespace wendle::editor::sidecar
