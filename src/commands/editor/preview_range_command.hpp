// A byte range of the candidate PDF of a preview the sidecar made, for the front end's viewer.
// Worker threads only.
#pragma once

#include <cstdint>
#include <string>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The bytes from `start` to `end` (both included, counted from 0) as they arrive; fewer when the
// range runs past the end of the PDF.
[[nodiscard]] app::BytesResult editor_preview_pdf_range(app::Application& app,
                                                        app::EditorSidecarState& sidecar,
                                                        std::string session_id,
                                                        std::string preview_id, std::uint64_t start,
                                                        std::uint64_t end);

}  // namespace wendle::commands
