// The error codes a command answers when the sidecar's reply does not read as its reply record.
// The reader's message is dropped: the front end sees only the code.
#pragma once

#include <string_view>

namespace wendle::types {

// editor_fonts (the reader's message goes to standard error first) and editor_system_fonts.
inline constexpr std::string_view kEditorFontsResponseInvalid = "editor_fonts_response_invalid";
inline constexpr std::string_view kEditorSystemFontsResponseInvalid =
    "editor_system_fonts_response_invalid";

inline constexpr std::string_view kBookmarkSummaryResponseInvalid =
    "bookmark_summary_response_invalid";
inline constexpr std::string_view kSourceInventoryResponseInvalid =
    "source_inventory_response_invalid";
inline constexpr std::string_view kMergeImportResponseInvalid = "merge_import_response_invalid";
// editor_source_delete_prepare; the delete commit answers the same code.
inline constexpr std::string_view kSourceDeleteResponseInvalid = "source_delete_response_invalid";
inline constexpr std::string_view kUnknownUnicodeResponseInvalid =
    "unknown_unicode_response_invalid";

// The page output and the merge output read the same record and answer codes of their own.
inline constexpr std::string_view kPageOutputResponseInvalid = "page_output_response_invalid";
inline constexpr std::string_view kMergeOutputResponseInvalid = "merge_output_response_invalid";

// The image info of an imported image file, and the asset of an image element of a page.
inline constexpr std::string_view kEditorImageInfoInvalid = "editor_image_info_invalid";
inline constexpr std::string_view kEditorSourceImageResponseInvalid =
    "editor_source_image_response_invalid";

// The Word conversion: a start, status or cancel reply that is not a WordTask, and a style
// import whose reply is not a WordStyle (the import's code for every failure of its own).
inline constexpr std::string_view kConversionResponseInvalid = "conversion_response_invalid";
inline constexpr std::string_view kConversionStyleInvalid = "conversion_style_invalid";

}  // namespace wendle::types
