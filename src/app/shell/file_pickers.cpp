#include "app/shell/file_pickers.hpp"

#include "app/application.hpp"

namespace wendle::app {
namespace {

std::optional<std::filesystem::path> pick_one(Application& app, FileDialogRequest request) {
  FileDialogResult result = app.shell().run_file_dialog(request);
  if (result.status != FileDialogResult::Status::chosen || result.paths.empty())
    return std::nullopt;
  return std::move(result.paths.front());
}

}  // namespace

std::optional<std::filesystem::path> pick_word_save_path(Application& app,
                                                         const std::string& default_file_name) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::save,
                        .filter_name = "Word 文档",
                        .extensions = {"docx"},
                        .preset_file_name = default_file_name});
}

std::optional<std::filesystem::path> pick_pdf_save_path(Application& app) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::save,
                        .filter_name = "PDF",
                        .extensions = {"pdf"},
                        .preset_file_name = "PDF任务结果.pdf"});
}

std::optional<std::filesystem::path> pick_word_style_reference(Application& app) {
  return pick_one(app, {.mode = FileDialogRequest::Mode::open_one,
                        .filter_name = "Word 样式参考",
                        .extensions = {"docx"},
                        .preset_file_name = {}});
}

}  // namespace wendle::app
