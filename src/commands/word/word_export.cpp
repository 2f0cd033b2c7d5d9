/*
 * Chains a fresh task status, the save dialog and the export itself, each step starting only when
 * the one before it gave a usable answer, so an unlisted file opens no dialog and a cancelled
 * dialog downloads nothing.
 */
#include "commands/word/word_export.hpp"

#include <algorithm>
#include <utility>

#include "app/shell/file_pickers.hpp"
#include "commands/word/word_conversion_request.hpp"
#include "commands/word/word_errors.hpp"
#include "commands/word/word_file_export.hpp"
#include "commands/word/word_file_name.hpp"

namespace wendle::commands {

base::Result<std::optional<types::WordExportResult>> export_word_file(
    Application& app, const SidecarAccess& sidecar, const WordExportInput& input) {
  auto task = request_word_conversion(sidecar, input.session_id, input.task_id, "status", nullptr);
  if (!task) return base::fail(std::move(task.error()));
  // The digest must match letter for letter here: "AB..." does not find a listed "ab...", although
  // export_word_file_to later compares digests in either case.
  const auto listed = std::ranges::find_if(task->files, [&](const types::WordFile& file) {
    return file.file_id == input.file_id && file.sha256 == input.sha256;
  });
  if (listed == task->files.end()) return base::fail(kConversionNotReady);

  using Status = app::FileDialogResult::Status;
  // `listed` points into the task's files, so `task` has to stay alive and unchanged up to here.
  const app::PickedPath picked = app::pick_word_save_path(
      app, proposed_word_name(sidecar.state, input.session_id, listed->suggested_name),
      word_export_folder(sidecar.state, input.session_id));
  if (picked.status == Status::failed) return base::fail(kConversionExportInvalid);
  // A cancel is a success without a value, which lets the caller tell it from a failure.
  if (picked.status == Status::cancelled) return std::nullopt;

  auto exported = export_word_file_to(sidecar, {.session_id = input.session_id,
                                                .task_id = input.task_id,
                                                .file_id = input.file_id,
                                                .sha256 = input.sha256,
                                                .target = picked.path});
  if (!exported) return base::fail(std::move(exported.error()));
  return std::optional<types::WordExportResult>(*exported);
}

}  // namespace wendle::commands
