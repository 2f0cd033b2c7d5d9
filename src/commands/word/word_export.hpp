// Saving a produced Word file where the user chooses: the conversion task must list the file with
// its digest, the user picks the target in the native save dialog (the file's suggested name
// proposed), and then the file is exported (word_file_export.hpp). Blocks on the sidecar and the
// dialog: worker threads only.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/word_export_result.hpp"

namespace wendle::app {
class Application;
}  // namespace wendle::app

namespace wendle::commands {

struct WordExportInput {
  std::string session_id;
  std::string task_id;
  std::string file_id;
  std::string sha256;
};

// The task's status first (its codes pass through), then "conversion_not_ready" unless the task
// lists a file with exactly this id and digest, then the save dialog: none when the user cancels
// it (nothing is sent after the status), "conversion_export_invalid" when it gives no answer.
[[nodiscard]] base::Result<std::optional<types::WordExportResult>> export_word_file(
    app::Application& app, const SidecarAccess& sidecar, const WordExportInput& input);

}  // namespace wendle::commands
