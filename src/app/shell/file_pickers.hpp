// The native file dialogs that commands show for a single file: where to save a Word document or
// a PDF, and which Word document to take styles from. Each shows exactly one file-type filter and
// no title or starting folder of its own, and blocks until the user closes it, so it runs on a
// worker thread of the command that needs it, never on the main thread (which runs the dialog).
#pragma once

#include <filesystem>
#include <string>

#include "app/shell/shell_port.hpp"

namespace wendle::app {

class Application;

// What the dialog gave: a path when the status is `chosen` (the first one, should the shell hand
// over several), none when the user cancelled, and none with the status `failed` when the dialog
// ended without an answer (the shell could not show it, or closed it with its window). A chosen
// answer without any path counts as cancelled.
struct PickedPath {
  FileDialogResult::Status status = FileDialogResult::Status::cancelled;
  std::filesystem::path path;
};

// The dialog opens in `folder` (the converted document's own; empty: the toolkit's choice).
PickedPath pick_word_save_path(Application& app, const std::string& default_file_name,
                               const std::string& folder = {});
PickedPath pick_pdf_save_path(Application& app);
PickedPath pick_word_style_reference(Application& app);

}  // namespace wendle::app
