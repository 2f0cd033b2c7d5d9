// WebDriver's hold on GtkShell: a driven run lets a session drive the program's own window.
#include <webkit2/webkit2.h>

#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {

// A WebDriver session drives the program's own window: every browsing context it asks for is
// that window's view (there is no other). Without a window yet the request fails.
void GtkShell::Impl::allow_automation() {
  webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
  auto on_started = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto on_create_web_view = +[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
      auto* impl = static_cast<Impl*>(self);
      return impl->window_alive ? impl->view.get() : nullptr;
    };
    guarded("automation session", [&] {
      auto* impl = static_cast<Impl*>(self);
      impl->automation_signals.emplace_back(session, "create-web-view",
                                            G_CALLBACK(on_create_web_view), self);
    });
  };
  automation_signals.emplace_back(web_context.get(), "automation-started", G_CALLBACK(on_started),
                                  this);
}

}  // namespace wendle::ui
