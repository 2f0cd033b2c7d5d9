/*
 * Runs the shell's file dialog for saving Word or PDF files and for choosing a Word style
 * reference, with pick_one reducing each dialog's result to one status and at most one path.
 */
#include "app/shell/file_pickers.hpp"

#include <utility>

#include "app/application.hpp"

namespace wendle::app {
namespace {

using Status = FileDialogResult::Status;

PickedPath pick_one(Application& app, const FileDialogRequest& request) {
  FileDialogResult result = app.shell().run_file_dialog(request);
  if (result.status == Status::failed) return {Status::failed, {}};
  // A chosen status with an empty list counts as cancelled, which keeps front() below from being
  // called on an empty list. Callers can rely on a chosen result having come from a listed path.
  if (result.status != Status::chosen || result.paths.empty()) return {Status::cancelled, {}};
  return {Status::chosen, std::move(result.paths.front())};
}

}  // namespace

PickedPath pick_word_save_path(Application& app, const std::string& default_file_name,
                               const std::string& folder) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::save,
                        .filter_name = "Word 文档",
                        .extensions = {"docx"},
                        .preset_file_name = default_file_name,
                        .start_folder = folder});
}

// Unlike the Word save dialog, this one sets no start folder, and its preset name is fixed.
PickedPath pick_pdf_save_path(Application& app) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::save,
                        .filter_name = "PDF",
                        .extensions = {"pdf"},
                        .preset_file_name = "PDF任务结果.pdf"});
}

PickedPath pick_word_style_reference(Application& app) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::open_one,
                        .filter_name = "Word 样式参考",
                        .extensions = {"docx"},
                        .preset_file_name = {}});
}

}  // namespace wendle::app
