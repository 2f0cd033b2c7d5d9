/*
 * Checks the two ends of a page's dialog call without showing a dialog. dialog_spec_of_call turns
 * a call's name and options into a DialogSpec or an error, and dialog_call_answer turns that spec
 * and the dialog's result into the JSON or error sent back. The spec's mode links the two, since
 * it decides whether a choice is answered as one path or as a list.
 */
#include "ui/dialog_calls.hpp"

#include <gtest/gtest.h>

namespace wendle::ui {
namespace {

using Mode = app::FileDialogRequest::Mode;
using Status = app::FileDialogResult::Status;
using base::JsonValue;

base::InvokePayload options(const char* json) { return {JsonValue::parse(json)}; }

TEST(DialogCalls, OptionsDescribeTheDialog) {
  auto open = dialog_spec_of_call(
      "dialog:open",
      options(
          R"({"multiple":true,"filters":[{"name":"PDF","extensions":["pdf"]}],"defaultPath":"/home/u","title":"选择"})"));
  ASSERT_TRUE(open) << open.error().code;
  EXPECT_EQ(open->mode, Mode::open_many);
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "PDF");
  EXPECT_EQ(open->filters[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(open->start_folder, "/home/u");
  EXPECT_EQ(open->title, "选择");

  // A save splits defaultPath at its last slash, so "/home/u/结果.pdf" gives the folder "/home/u"
  // and the name "结果.pdf", while the open above takes "/home/u" whole as its folder.
  auto save = dialog_spec_of_call("dialog:save", options(R"({"defaultPath":"/home/u/结果.pdf"})"));
  ASSERT_TRUE(save) << save.error().code;
  EXPECT_EQ(save->mode, Mode::save);
  EXPECT_EQ(save->preset_file_name, "结果.pdf");
  EXPECT_EQ(save->start_folder, "/home/u");

  auto bare = dialog_spec_of_call("dialog:open", options("{}"));
  ASSERT_TRUE(bare) << bare.error().code;
  EXPECT_EQ(bare->mode, Mode::open_one);
  EXPECT_TRUE(bare->filters.empty());
  EXPECT_FALSE(bare->folder);

  auto folder = dialog_spec_of_call("dialog:open", options(R"({"directory":true})"));
  ASSERT_TRUE(folder) << folder.error().code;
  EXPECT_TRUE(folder->folder);
  auto save_folder = dialog_spec_of_call("dialog:save", options(R"({"directory":true})"));
  ASSERT_TRUE(save_folder) << save_folder.error().code;
  EXPECT_FALSE(save_folder->folder) << "a save always names a file";
}

TEST(DialogCalls, MalformedOptionsAreRefused) {
  // The misspelled "multipl" must fail; were it ignored, the call would quietly open a dialog for
  // one file.
  EXPECT_FALSE(dialog_spec_of_call("dialog:open", options(R"({"multipl":true})")));
  // A filter needs its extensions as well as its name.
  EXPECT_FALSE(dialog_spec_of_call("dialog:open", options(R"({"filters":[{"name":"PDF"}]})")));
  // Raw bytes are the payload's other form and hold no options to read.
  EXPECT_FALSE(
      dialog_spec_of_call("dialog:open", base::InvokePayload{std::vector<std::uint8_t>{1}}));
}

TEST(DialogCalls, EachFacilityCallNeedsItsOwnPermission) {
  EXPECT_EQ(facility_permission("dialog:open"), "dialog:open");
  EXPECT_EQ(facility_permission("dialog:save"), "dialog:save");
  EXPECT_EQ(facility_permission("document_open_pick"), std::nullopt);
}

TEST(DialogCalls, AnswersNullOnCancelAPathOrAListOnChoice) {
  DialogSpec one;
  DialogSpec many;
  many.mode = Mode::open_many;
  // The byte 0xff never occurs in UTF-8, so the second path has no JSON form.
  const app::FileDialogResult chosen{Status::chosen, {"/a.pdf", "/b\xff.pdf", "/c.pdf"}};
  EXPECT_EQ(dialog_call_answer(one, chosen), app::CommandAnswer(app::JsonText{R"("/a.pdf")"}));
  EXPECT_EQ(dialog_call_answer(many, chosen),
            app::CommandAnswer(app::JsonText{R"(["/a.pdf","/c.pdf"])"}))
      << "a path that is not UTF-8 cannot be written and is left out";
  // A cancel is a successful answer of null even for many files, not an empty list; only a failed
  // dialog is an error.
  EXPECT_EQ(dialog_call_answer(many, {Status::cancelled, {}}),
            app::CommandAnswer(app::json_null()));
  EXPECT_EQ(dialog_call_answer(one, {Status::failed, {}}),
            app::CommandAnswer(base::fail("dialog_failed")));
}

}  // namespace
}  // namespace wendle::ui
