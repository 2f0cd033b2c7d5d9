// The icon picker: a search of the sidecar's icon catalogue, or the vector paths of one icon.
#pragma once

#include <string_view>

#include "app/states/editor_sidecar_state.hpp"
#include "commands/command_frame.hpp"
#include "types/iconify_request.hpp"

namespace wendle::commands {

using app::EditorSidecarState;

inline constexpr std::string_view kIconNameInvalid = "icon_name_invalid";
inline constexpr std::string_view kIconsResponseInvalid = "editor_icons_response_invalid";

// With a name: that icon, whose name may hold only ASCII letters, digits, "-" and ":" (else
// "icon_name_invalid" before the sidecar is started). Without: one page of the search, its values
// encoded so that each reaches the sidecar as one query member. The reply is passed on as it came.
JsonResult editor_icons(Application& app, EditorSidecarState& state, types::IconifyRequest request);

}  // namespace wendle::commands
