// The name the save dialog proposes for a produced Word file. The engine suggests one for each
// file it makes; it is meant to be a plain file name, but it comes from outside the program, so
// it is settled once, as the task enters the shell: what the front end lists and what the dialog
// proposes is a name that stands in the folder the user picks, never a path out of it.
#pragma once

#include <string>
#include <string_view>

#include "editor/sidecar/sidecar_manager_state.hpp"
#include "types/word_task.hpp"

namespace wendle::commands {

// The last path component of `suggested` ("/" and "\" both separate), ending in ".docx" (in any
// letter case; appended when it does not). A component that is empty, ".", "..", nothing but
// its ".docx", or that holds a control character is refused: then the stem of `document_path`'s
// file name is taken under the same rules, and without one that passes, "document".
[[nodiscard]] std::string word_file_name(std::string_view suggested,
                                         std::string_view document_path);

// The name the save dialog proposes for a file of the document at `document_path`: the
// document's own name, as its tab shows it, with ".docx" in place of its extension; when that
// name does not stand (or there is no document on disk), word_file_name of `suggested`.
[[nodiscard]] std::string proposed_word_name(std::string_view suggested,
                                             std::string_view document_path);

// proposed_word_name against the session's document (as settle_word_file_names finds it).
[[nodiscard]] std::string proposed_word_name(editor::sidecar::SidecarManagerState& state,
                                             std::string_view session_id,
                                             std::string_view suggested);

// Every file of `task` gets its name through word_file_name, against the session's document:
// the file it was last saved to, else the one it was opened from (none for a blank document
// never saved, or when the tables cannot be read).
void settle_word_file_names(types::WordTask& task, editor::sidecar::SidecarManagerState& state,
                            std::string_view session_id);

// The folder of the session's document (as settle_word_file_names finds it), where the save
// dialog of its Word files opens; empty when it has none on disk.
[[nodiscard]] std::string word_export_folder(editor::sidecar::SidecarManagerState& state,
                                             std::string_view session_id);

}  // namespace wendle::commands
