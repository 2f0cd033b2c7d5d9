// The font commands: the sidecar's font catalog and the installed fonts it offers, and the four
// operations on the local font library (import a picked file or an installed font, delete a
// font, record which fonts a session uses). None needs a login or emits an event: the front end
// asks for the catalog again after a change.
#pragma once

#include <string>
#include <vector>

#include "commands/command_frame.hpp"

namespace wendle::app {
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

inline constexpr std::string_view kEditorFontsFailed = "editor_fonts_failed";

// The catalog as a JSON array of font assets, in the sidecar's order. Runs as a task of its own
// ("editor_fonts_failed" when it ends without an answer). A catalog that does not read is
// "editor_fonts_response_invalid", after one line on standard error naming the reader's message.
JsonResult editor_fonts(Application& app, app::EditorSidecarState& state);

// The installed fonts the sidecar offers for import, as a bare JSON array;
// "editor_system_fonts_response_invalid" when the reply does not read.
JsonResult editor_system_fonts(Application& app, app::EditorSidecarState& state);

// JSON null once the file is in the library; the codes of import_font_from_path.
JsonResult editor_import_font_file(Application& app, app::EditorSidecarState& state,
                                   std::string font_path);

// JSON null once the installed font whose system font id is `font_id` is in the library; the
// codes of import_system_font.
JsonResult editor_import_system_font(Application& app, app::EditorSidecarState& state,
                                     std::string font_id);

// {"status": "deleted"} or, while a session uses the font, {"status": "deferred"}.
JsonResult editor_delete_font(Application& app, app::EditorSidecarState& state,
                              std::string asset_id);

// {"deletedAssetIds": [...]}: the deferred deletions this change of the session's fonts let
// happen.
JsonResult editor_set_font_references(Application& app, app::EditorSidecarState& state,
                                      std::string session_id, std::vector<std::string> asset_ids);

}  // namespace wendle::commands
