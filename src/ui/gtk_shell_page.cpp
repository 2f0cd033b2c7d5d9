// The page in GtkShell's web view: kept on the app's own pages, loaded at the start, and loaded
// anew when its process ends, until it ends too often.
#include <webkit2/webkit2.h>

#include "ui/app_origin.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {

void GtkShell::Impl::connect_page_signals() {
  // Navigation stays on the app's own pages; nothing opens new windows.
  auto on_decide_policy = +[](WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer) -> gboolean {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !is_app_url(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  };
  auto on_load_changed = +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<Impl*>(self)->view_load_started = true;
    // Byte answers belong to the page that asked for them.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Impl*>(self)->tickets->clear();
  };
  auto on_process_ended = +[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    guarded("web process end", [&] { static_cast<Impl*>(self)->page_ended(); });
  };
  signals.emplace_back(view.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  signals.emplace_back(view.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  signals.emplace_back(view.get(), "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

void GtkShell::Impl::load_start_page() {
  webkit_web_view_load_uri(view.get(), app_url(context.main_window.start_path).c_str());
}

// The page's process ended (it crashed, or was killed, for memory or by hand): the window shows
// nothing and none of that page's calls can be answered. The start page is loaded anew and pulls
// what the shell still holds for it (the open documents and their sessions); a page that keeps
// ending is given up, with a message, and the program then closes as when the user closes it.
void GtkShell::Impl::page_ended() {
  if (!window_alive) return;
  end_launch_picture();
  bridge->drop_page_calls();
  tickets->clear();
  // The file dialogs it asked for would answer nobody.
  dialogs->close_all();
  if (page_restarts.take(PageRestartBudget::Clock::now())) {
    // From the loop, once WebKit has finished telling of the end.
    queue.post([this] {
      if (window_alive) load_start_page();
    });
    return;
  }
  if (page_lost) return;
  page_lost = std::make_unique<PageLostDialog>(window.get(), [this] {
    queue.post([this] {
      page_lost.reset();
      request_exit();
    });
  });
}

}  // namespace wendle::ui
