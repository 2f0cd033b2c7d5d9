/*
 * Runs the three file pickers against a fake shell whose dialogs answer from a queue. One table
 * gives each picker's expected dialog, and a single loop checks both how the answers are
 * translated and what was asked of the shell.
 */
#include "app/shell/file_pickers.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/application.hpp"
#include "tests/app/fake_shell_port.hpp"

namespace wendle::app {
namespace {

using Status = FileDialogResult::Status;
using Mode = FileDialogRequest::Mode;

// The application is created with the port, so the port is declared first: it is built earlier and
// destroyed later.
class FilePickers : public ::testing::Test {
 protected:
  testing::FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(FilePickers, EachShowsItsOwnDialogAndReturnsTheChosenPathOrNone) {
  struct Case {
    std::function<PickedPath(Application&)> pick;
    Mode mode;
    std::string filter;
    std::string extension;
    std::string preset;
  };
  // The Word save picker gets its preset name from the caller, the PDF one supplies its own, and
  // the open dialog has none.
  const Case cases[] = {
      {[](Application& a) { return pick_word_save_path(a, "报告.docx"); }, Mode::save, "Word 文档",
       "docx", "报告.docx"},
      {[](Application& a) { return pick_pdf_save_path(a); }, Mode::save, "PDF", "pdf",
       "PDF任务结果.pdf"},
      {[](Application& a) { return pick_word_style_reference(a); }, Mode::open_one, "Word 样式参考",
       "docx", ""},
  };
  for (const auto& c : cases) {
    // One answer for each of the four picks below, used up in this order. The first holds two
    // paths to show that the first is taken.
    port.dialog_answers = {FileDialogResult{Status::chosen, {"/home/u/out file", "/home/u/b"}},
                           FileDialogResult{Status::cancelled, {}},
                           FileDialogResult{Status::failed, {}},
                           FileDialogResult{Status::chosen, {}}};
    const PickedPath chosen = c.pick(*app);
    EXPECT_EQ(chosen.status, Status::chosen) << c.filter;
    EXPECT_EQ(chosen.path, std::filesystem::path("/home/u/out file")) << c.filter;
    EXPECT_EQ(c.pick(*app).status, Status::cancelled) << c.filter;
    // A dialog the shell closed unanswered is told apart from a cancelled one.
    EXPECT_EQ(c.pick(*app).status, Status::failed) << c.filter;
    // A dialog that reports a choice but carries no path counts as cancelled.
    EXPECT_EQ(c.pick(*app).status, Status::cancelled) << c.filter;

    const FileDialogRequest request = port.dialog_requests().back();
    EXPECT_EQ(request.mode, c.mode) << c.filter;
    EXPECT_EQ(request.filter_name, c.filter);
    EXPECT_EQ(request.extensions, std::vector<std::string>{c.extension}) << c.filter;
    EXPECT_EQ(request.preset_file_name, c.preset) << c.filter;
  }
  // The port keeps its requests across the loop: three pickers times four picks.
  EXPECT_EQ(port.dialog_requests().size(), 12u);
}

}  // namespace
}  // namespace wendle::app
