// The opening benchmark's memory peer: pdf.js's own viewer component (pdfjs-dist/web/pdf_viewer,
// of the version the workbench ships) in the same kind of web view as the workbench's, in a
// window of the workbench's size, showing the PDF named on the command line:
//   pdf_viewer_peer <file.pdf>
// The page, pdf.js and the document are served on a scheme of its own; the view draws as the
// workbench's does (ui::apply_render_environment and ui::apply_render_policy).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "ui/render_policy.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScheme = "peer";

struct Served {
  fs::path document;
};

std::string_view mime_of(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".js" || ext == ".mjs") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".pdf") return "application/pdf";
  return "application/octet-stream";
}

// The file a path names: the page and its script, pdf.js's files under /pdfjs/, the document.
// Nothing outside those folders.
std::optional<fs::path> file_of(std::string_view path, const Served& served) {
  if (path.find("..") != std::string_view::npos) return std::nullopt;
  if (path == "/" || path == "/index.html") return fs::path(WENDLE_PEER_PAGE_DIR) / "index.html";
  if (path == "/viewer.js") return fs::path(WENDLE_PEER_PAGE_DIR) / "viewer.js";
  if (path == "/document.pdf") return served.document;
  constexpr std::string_view kPdfjs = "/pdfjs/";
  if (path.starts_with(kPdfjs)) return fs::path(WENDLE_PDFJS_DIR) / path.substr(kPdfjs.size());
  return std::nullopt;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  const auto file = file_of(webkit_uri_scheme_request_get_path(request), served);
  std::ifstream in(file ? *file : fs::path(), std::ios::binary);
  if (!file || !in) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::string(std::istreambuf_iterator<char>(in), {});
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), +[](gpointer held) { delete static_cast<std::string*>(held); },
      bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  const std::string mime(mime_of(*file));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)),
                                   mime.c_str());
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pdf_viewer_peer <file.pdf>\n");
    return 2;
  }
  wendle::ui::apply_render_environment();
  gtk_init(&argc, &argv);
  Served served{fs::absolute(argv[1])};

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, kScheme, serve, &served, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The workbench's window size (ui::AppContext's main window).
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  wendle::ui::apply_render_policy(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "peer://viewer/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
