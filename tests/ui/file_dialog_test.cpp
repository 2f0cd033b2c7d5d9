// A worker asks for native file dialogs; they run on the main thread above the window, and the
// worker gets the user's answer. The test plays the user through GTK (tests may, to act as one).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <filesystem>
#include <optional>

#include "shell_harness.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

struct DialogSeen {
  GtkFileChooserAction action;
  std::string filter;
  bool multiple;
  bool transient;
};

// Looks for a shown file chooser every few milliseconds and answers it like a user: cancels an
// open dialog, and saves as `save_as` in a save dialog.
struct PlayedUser {
  fs::path save_as;
  std::vector<DialogSeen> seen;
  guint source = 0;

  void start() {
    source = g_timeout_add(
        20,
        +[](gpointer self) -> gboolean {
          auto* user = static_cast<PlayedUser*>(self);
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item; item = item->next) {
            if (!GTK_IS_FILE_CHOOSER_DIALOG(item->data) ||
                !gtk_widget_get_visible(GTK_WIDGET(item->data)))
              continue;
            auto* chooser = GTK_FILE_CHOOSER(item->data);
            const GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
            // Noted once; answered again on later ticks while it stays up (a save dialog checks
            // the chosen folder first and may let a first answer pass while the folder loads).
            if (!g_object_get_data(G_OBJECT(item->data), "seen")) {
              g_object_set_data(G_OBJECT(item->data), "seen", GINT_TO_POINTER(1));
              GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
              user->seen.push_back(
                  DialogSeen{action, filter ? gtk_file_filter_get_name(filter) : "",
                             gtk_file_chooser_get_select_multiple(chooser) != FALSE,
                             gtk_window_get_transient_for(GTK_WINDOW(item->data)) != nullptr});
              if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
                gtk_file_chooser_set_current_folder(chooser, user->save_as.parent_path().c_str());
                gtk_file_chooser_set_current_name(chooser, user->save_as.filename().c_str());
              }
            }
            gtk_dialog_response(GTK_DIALOG(item->data), action == GTK_FILE_CHOOSER_ACTION_SAVE
                                                            ? GTK_RESPONSE_ACCEPT
                                                            : GTK_RESPONSE_CANCEL);
            break;
          }
          g_list_free(windows);
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  ~PlayedUser() {
    if (source) g_source_remove(source);
  }
};

TEST(FileDialogs, RunOnTheMainThreadAtAWorkersRequest) {
  ShellHarness harness("open_queue.html");
  WENDLE_BUILD_OR_SKIP(harness);
  PlayedUser user{fs::temp_directory_path() / "wendle-dialog-out.pdf"};

  std::optional<app::FileDialogResult> opened;
  std::optional<app::FileDialogResult> saved;
  std::atomic<bool> answered{false};
  bool started = false;
  const bool done = harness.run_until([&] {
    if (!started && harness.has_report("inbox")) {
      started = true;
      user.start();
      harness.spawn([&] {
        opened = harness.shell.run_file_dialog(
            {app::FileDialogRequest::Mode::open_many, "PDF", {"pdf"}, ""});
        saved = harness.shell.run_file_dialog(
            {app::FileDialogRequest::Mode::save, "Word 文档", {"docx"}, "x.docx"});
        answered = true;
        harness.check();
      });
    }
    return answered.load();
  });
  ASSERT_TRUE(done);
  ASSERT_TRUE(opened && saved);
  EXPECT_EQ(opened->status, app::FileDialogResult::Status::cancelled);
  EXPECT_TRUE(opened->paths.empty());
  EXPECT_EQ(saved->status, app::FileDialogResult::Status::chosen);
  EXPECT_EQ(saved->paths, std::vector<fs::path>{user.save_as});

  ASSERT_EQ(user.seen.size(), 2u);
  EXPECT_EQ(user.seen[0].action, GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_EQ(user.seen[0].filter, "PDF");
  EXPECT_TRUE(user.seen[0].multiple);
  EXPECT_TRUE(user.seen[0].transient) << "kept above the main window";
  EXPECT_EQ(user.seen[1].action, GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_EQ(user.seen[1].filter, "Word 文档");
}

}  // namespace
}  // namespace wendle::ui::testing
