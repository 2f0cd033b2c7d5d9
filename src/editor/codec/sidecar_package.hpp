// The package of the carried schema's messages, as the codec names them: a message is converted
// under its name without this prefix ("DtoEditorPageResult").
#pragma once

#include <string_view>

namespace wendle::editor::codec {

// The package every message name the codec is given belongs to, with its trailing dot.
inline constexpr std::string_view kSidecarPackagePrefix = "kelvor.sidecar.v2.";

}  // namespace wendle::editor::codec
