// Importing a Word style reference: the user picks a .docx file in the native open dialog, and its
// bytes go to the sidecar session, which keeps the style and answers its receipt. The program
// keeps nothing. Blocks on the dialog and the sidecar: worker threads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/word_style.hpp"

namespace wendle::app {
class Application;
}  // namespace wendle::app

namespace wendle::commands {

// A style reference holds at most this many bytes.
inline constexpr std::uintmax_t kWordStyleMaxBytes = 700'000;

// Shows the dialog, then checks in this order: the session id (the shared output-id code), the
// extension ("conversion_style_too_large" unless it is "docx" in any letter case), the size
// ("conversion_style_too_large" above kWordStyleMaxBytes) and the read; then sends the bytes as
// Base64. None when the dialog was closed without a choice (and then nothing is checked);
// "conversion_style_invalid" when the dialog gave no answer, the file cannot be read or the reply
// is not a WordStyle; the codes of the client and the router pass through.
[[nodiscard]] base::Result<std::optional<types::WordStyle>> import_word_style(
    app::Application& app, const SidecarAccess& sidecar, std::string_view session_id);

}  // namespace wendle::commands
