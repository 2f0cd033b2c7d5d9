// A text made longer than its room on its line, in the real window over a LibreOffice report:
// the preview shows it narrowed to end where the next run of the line starts, and says so; a text
// too long even narrowed is refused in the user's language with what to do, and offers no problem
// report, for nothing went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

class TextOverflow : public WorkbenchTest {
 protected:
  // A copy of the engine tests' LibreOffice report (tests/standin/fixtures/README.md).
  fs::path report() {
    const fs::path fixture = fs::path(wendle::build_paths::build_folder()) /
                             "tests/standin/fixtures/libreoffice-report.pdf";
    const fs::path copy = root_ / "report.pdf";
    fs::copy_file(fixture, copy, fs::copy_options::overwrite_existing);
    return copy;
  }
};

TEST_F(TextOverflow, ALongerRunIsShownNarrowedToItsLineAndOneTooLongIsRefusedWithWhatToDo) {
  auto session = WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(),
                                          {report().string()});
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));

  // "Net revenue in the third quarter: " ends where the next run, "1,234 EUR", starts.
  auto unit = page.wait_for(R"([data-text-unit-id][title^="Net revenue"])");
  WORKBENCH_ASSERT_OK(unit);
  WORKBENCH_ASSERT_OK(page.click(*unit));
  auto editor = page.wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page.replace_text(*editor, "Net revenue in the third quarter plan: "));
  auto preview = page.wait_for(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(preview);
  WORKBENCH_ASSERT_OK(page.click(*preview));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-preview-shown="true"])"));
  auto note = page.wait_for(".editbar-advice");
  WORKBENCH_ASSERT_OK(note);
  auto said = page.property(*note, "textContent");
  WORKBENCH_ASSERT_OK(said);
  EXPECT_NE(said->get<std::string>().find("已横向压缩到 87%"), std::string::npos)
      << said->get<std::string>();
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "text-overflow-narrowed"));

  // Much longer, it would still overrun the next run at the narrowest scaling.
  auto cancel = page.find(R"([data-action="text-cancel"])");
  WORKBENCH_ASSERT_OK(cancel);
  WORKBENCH_ASSERT_OK(page.click(*cancel));
  WORKBENCH_ASSERT_OK(page.wait_gone(R"([data-preview-shown="true"])"));
  unit = page.wait_for(R"([data-text-unit-id][title^="Net revenue"])");
  WORKBENCH_ASSERT_OK(unit);
  WORKBENCH_ASSERT_OK(page.click(*unit));
  editor = page.wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(
      page.replace_text(*editor, "Net revenue in the third quarter as planned and reported: "));
  preview = page.wait_for(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(preview);
  WORKBENCH_ASSERT_OK(page.click(*preview));
  auto status = page.wait_for(R"([data-status^="文字太长"])");
  WORKBENCH_ASSERT_OK(status);
  auto text = page.attribute(*status, "data-status");
  WORKBENCH_ASSERT_OK(text);
  for (const char* part : {"到后面的文字只有", "横向压缩到 80% 仍需", "请缩短文字"}) {
    EXPECT_NE(text->get<std::string>().find(part), std::string::npos) << text->get<std::string>();
  }
  EXPECT_FALSE(page.find(R"([data-preview-shown="true"])"));
  EXPECT_FALSE(page.find(R"([data-dialog="problem-report"])"));

  WORKBENCH_ASSERT_OK(keep_window_picture(page, "text-overflow-refused"));
}

}  // namespace
}  // namespace wendle::ui::testing
