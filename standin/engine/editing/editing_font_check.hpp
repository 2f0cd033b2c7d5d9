// The check an editing request's font asset passes: it must be a font of the shared font library
// (`KELVOR_APP_FONT_DIR`), named by its asset id, never by a path.
#pragma once

#include <optional>
#include <string>

#include "standin/engine/protocol/detailed_refusal.hpp"

namespace wendle::standin {

// None when the library holds the font; else INVALID_ARGUMENT `editor_asset_invalid` for an id of
// another shape, NOT_FOUND `editor_asset_not_found` for a font it does not hold, with `field`.
std::optional<DetailedRefusal> font_asset_refusal(const std::string& asset_id,
                                                  const std::string& request_id,
                                                  const std::string& field);

}  // namespace wendle::standin
