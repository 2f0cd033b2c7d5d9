// GtkShell's web view: its web context with the website data folders and cache model, the app
// scheme it serves, and the view's settings.
#include <webkit2/webkit2.h>

#include "ui/asset_scheme.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/render_policy.hpp"

namespace wendle::ui {

void GtkShell::Impl::make_web_context(const std::optional<std::filesystem::path>& data) {
  if (data) {
    // The front end keeps its view settings and drafts in local storage, so website data lives
    // in the application's data folder.
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", (*data / "data").c_str(), "base-cache-directory",
        (*data / "cache").c_str(), nullptr));
    web_context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
  } else {
    web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  }
  // The page is the program's own and never navigates: WebKit's page and resource caches would
  // only keep second copies of what the front end already holds (the PDF bytes it reads by
  // ticket among them).
  webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  install_asset_scheme(web_context.get(), context.assets, tickets);
  if (options.automation) allow_automation();
}

// The web view in the window, on the shell's web context; returns its content manager, where
// the command bridge registers.
GObjectPtr<WebKitUserContentManager> GtkShell::Impl::make_view() {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  view = GObjectPtr<WebKitWebView>::hold(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr)));
  apply_render_policy(view.get());
  if (options.automation) {
    // A driven run writes the page's console (its errors, uncaught exceptions and refused
    // content-security loads among them) to the program's output, so that whoever drives it can
    // check that the page ran clean. WebKit writes them to standard error, whatever the name.
    g_object_set(webkit_web_view_get_settings(view.get()),
                 "enable-write-console-messages-to-stdout", TRUE, nullptr);
  }
  overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view.get()));
  gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(overlay));
  return content;
}

}  // namespace wendle::ui
