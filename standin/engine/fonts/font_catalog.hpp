// The engine's font catalog: its one built-in font, then the fonts the shell imported into the
// shared font library (`KELVOR_APP_FONT_DIR`), so that an import shows in the next ListFonts.
#pragma once

#include "kelvor/sidecar/v2/resources.pb.h"

namespace wendle::standin {

// The built-in font (builtin_font.hpp), then one entry per library file "<64 hex>.ttf", ".otf",
// ".ttc" or ".otc" in file name order (a digest present under several extensions is listed once,
// as the asset reads pick the first of that order). Temporary and other files are left out; no
// folder, or one that cannot be read, lists the built-in font alone.
void list_catalog_fonts(kelvor::sidecar::v2::FontListReply& reply);

}  // namespace wendle::standin
