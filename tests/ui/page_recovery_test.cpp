// The real window when its page's process ends: the page is loaded anew and answers again, the
// calls of the page that went are let go, and a page that keeps ending is given up with a message
// after which the program closes as when the user closes it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "shell_harness.hpp"
#include "ui/page_lost_dialog.hpp"

namespace wendle::ui::testing {
namespace {

using base::JsonValue;

// The page's commands: "held" calls are kept unanswered, "next_step" tells the page whether to
// end its process, "echo" answers its payload.
struct PageSteps {
  // How many loads end their process; later loads stay.
  std::size_t ending_loads = 0;
  std::vector<app::Responder> held;  // main thread only

  ShellHarness::Handler handler() {
    return [this](ShellHarness& harness, app::Invocation& call) {
      if (call.command == "held") {
        held.push_back(std::move(call.responder));
        return true;
      }
      if (call.command == "next_step") {
        const bool end = harness.reports("loaded").size() <= ending_loads;
        if (!end) answer_held_with_bytes();
        call.responder.answer(app::CommandSuccess(app::JsonText{end ? "\"end\"" : "\"stay\""}));
        return true;
      }
      if (call.command == "echo") {
        call.responder.answer(
            app::CommandSuccess(app::JsonText{std::get<JsonValue>(call.payload.body).dump()}));
        return true;
      }
      return false;
    };
  }

  // The answers come after their page has gone (the first) or while it stays (the last): a byte
  // answer of a page that went must be dropped, not kept for the next.
  void answer_held_with_bytes() {
    for (auto& responder : held) responder.answer(app::CommandSuccess(app::CommandBytes(1 << 20)));
    held.clear();
  }
};

// The message dialogs shown now, with their main text. Main thread.
std::vector<std::pair<GtkDialog*, std::string>> shown_message_dialogs() {
  std::vector<std::pair<GtkDialog*, std::string>> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data)))
      continue;
    gchar* text = nullptr;
    g_object_get(item->data, "text", &text, nullptr);
    found.emplace_back(GTK_DIALOG(item->data), text ? text : "");
    g_free(text);
  }
  g_list_free(windows);
  return found;
}

TEST(PageRecovery, APageWhoseProcessEndsIsLoadedAgainAndAnswersAgain) {
  PageSteps steps{.ending_loads = 1};
  ShellHarness harness("page_end.html", steps.handler());
  WENDLE_BUILD_OR_SKIP(harness);
  // Each load takes seconds on a busy machine running window tests side by side.
  const bool stayed =
      harness.run_until([&] { return harness.has_report("stayed"); }, std::chrono::seconds(120));
  steps.held.clear();  // their answers go to the closed loop
  ASSERT_TRUE(stayed) << "the page was not shown again after its process ended (loads: "
                      << harness.reports("loaded").size() << ")";
  EXPECT_EQ(harness.reports("loaded").size(), 2u);
  EXPECT_EQ(harness.report("stayed"), JsonValue::parse(R"({"still":"answering"})"));
  EXPECT_EQ(harness.hooks_seen(), (std::vector<std::string>{"exit_requested", "exited"}));
}

TEST(PageRecovery, APageThatKeepsEndingIsGivenUpWithAMessageAndTheProgramCloses) {
  // Declared before the harness, whose threads use them until it goes.
  std::atomic<bool> finished{false};
  std::vector<std::string> messages;
  std::size_t loads_when_shown = 0;
  PageSteps steps{.ending_loads = 1000};
  ShellHarness harness("page_end.html", steps.handler());
  WENDLE_BUILD_OR_SKIP(harness);
  // Looks for the message from the loop every little while, and dismisses it as the user would.
  harness.spawn([&] {
    while (!finished) {
      harness.shell.run_on_main([&] {
        for (auto& [dialog, text] : shown_message_dialogs()) {
          messages.push_back(text);
          loads_when_shown = harness.reports("loaded").size();
          gtk_dialog_response(dialog, GTK_RESPONSE_CLOSE);
        }
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const bool closed = harness.run_until([] { return false; }, std::chrono::seconds(240));
  finished = true;
  steps.held.clear();  // their answers go to the closed loop
  ASSERT_TRUE(closed) << "the program did not close after the page kept ending (loads: "
                      << harness.reports("loaded").size() << ")";
  ASSERT_EQ(messages, std::vector<std::string>{kPageLostTitle});
  EXPECT_EQ(loads_when_shown, 4u) << "the first load and three more";
  EXPECT_EQ(harness.hooks_seen(), (std::vector<std::string>{"exit_requested", "exited"}));
}

}  // namespace
}  // namespace wendle::ui::testing
