// The native file dialogs that commands show for a single file: where to save a Word document or
// a PDF, and which Word document to take styles from. Each shows exactly one file-type filter and
// no title or starting folder of its own, and blocks until the user closes it, so it runs on a
// worker thread of the command that needs it, never on the main thread (which runs the dialog).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace wendle::app {

class Application;

// The chosen path; none when the user cancels (a dialog the shell closed counts as cancelled).
std::optional<std::filesystem::path> pick_word_save_path(Application& app,
                                                         const std::string& default_file_name);
std::optional<std::filesystem::path> pick_pdf_save_path(Application& app);
std::optional<std::filesystem::path> pick_word_style_reference(Application& app);

}  // namespace wendle::app
