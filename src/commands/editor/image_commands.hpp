// The image library commands: import a picked JPEG or PNG file as an asset, read an asset's
// bytes, make an image of a document an asset, and export an asset as a PNG file. Assets are
// named "image-local-" and the SHA-256 of their bytes; the sidecar finds them in the image
// library folder it shares with the shell. None needs a login.
#pragma once

#include <string>

#include "commands/command_frame.hpp"

namespace wendle::app {
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

inline constexpr std::string_view kEditorSourceImageInvalid = "editor_source_image_invalid";
inline constexpr std::string_view kEditorImageExportFormatInvalid =
    "editor_image_export_format_invalid";

// {"assetId", "width", "height"} as the sidecar measured the image. The file is placed in the
// library under its digest (unless there already) and the sidecar asked for its size; when that
// fails, a library file this import created is taken out again. Imports of one image run one at
// a time. Codes: those of read_picked_image and place_library_image,
// "editor_image_library_unavailable", the client's and the route's, "editor_image_info_invalid".
JsonResult editor_import_image_file(Application& app, app::EditorSidecarState& state,
                                    std::string image_path);

// The asset's bytes through the sidecar's checked resource stream: the client first, then the id
// ("editor_image_asset_invalid"), then the stream's own codes.
BytesResult editor_image_bytes(Application& app, app::EditorSidecarState& state,
                               std::string asset_id);

// The image element `element_id` of the session's document as a library asset. The session id
// must be 1 to 128 ASCII letters, digits, "-" and "_", the element id may hold ":" too, else
// "editor_source_image_invalid" before anything starts; a reply that is not an image asset is
// "editor_source_image_response_invalid".
JsonResult editor_source_image_asset(Application& app, app::EditorSidecarState& state,
                                     std::string session_id, std::string element_id);

// Writes the asset, which must be a PNG ("editor_image_export_format_invalid"), to `output_path`
// whole (validate_image_export_path, write_image_export_file); {"fileSize"}.
JsonResult editor_export_image_asset(Application& app, app::EditorSidecarState& state,
                                     std::string asset_id, std::string output_path);

}  // namespace wendle::commands
