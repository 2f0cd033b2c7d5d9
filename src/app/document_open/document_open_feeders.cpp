#include "app/document_open/document_open_feeders.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/application.hpp"
#include "app/document_open/document_open_state.hpp"
#include "app/document_open/launch_picture.hpp"
#include "app/document_open/open_queued_document.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"

namespace wendle::app {
namespace {

// The ids of the requests queued (or queued again), in order.
std::vector<std::string> queue_paths(DocumentOpenState& state, ShellPort& shell,
                                     const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> queued_ids;
  for (const auto& path : paths) {
    // A success reaches the front end through the inbox; a failure only as the notice.
    auto queued = enqueue_document_open(state, path);
    if (queued) {
      queued_ids.push_back(std::move(queued->id));
    } else {
      set_document_open_notice(state, std::move(queued.error().code));
    }
  }
  (void)shell.emit(kDocumentOpenChanged, nullptr);
  return queued_ids;
}

void submit_or_run(Application& app, std::move_only_function<void()> job) {
  // The pool refuses only when it cannot start any thread; the work is done all the same.
  auto shared = std::make_shared<std::move_only_function<void()>>(std::move(job));
  if (!app.workers().submit([shared] { (*shared)(); })) (*shared)();
}

}  // namespace

std::vector<std::filesystem::path> collect_launch_paths(std::span<const std::string> arguments,
                                                        const std::filesystem::path& base) {
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Options are never taken as files, so no argument can change how the program runs.
    if (argument.starts_with('-')) continue;
    std::filesystem::path path(argument);
    paths.push_back(path.is_absolute() ? std::move(path) : base / path);
  }
  return paths;
}

void enqueue_document_paths(Application& app, std::vector<std::filesystem::path> paths) {
  submit_or_run(app, [&app, batch = std::move(paths)] {
    (void)queue_paths(app.states().document_open, app.shell(), batch);
  });
}

void enqueue_launch_paths(Application& app, std::vector<std::filesystem::path> paths) {
  submit_or_run(app, [&app, batch = std::move(paths)] {
    const auto ids = queue_paths(app.states().document_open, app.shell(), batch);
    // The shell shows page 1 of a launch of one file only: with more, the front end's first
    // drawing may be another file's.
    if (ids.size() != 1) app.shell().end_launch_picture();
    for (const std::string& id : ids) {
      if (ids.size() != 1) {
        (void)open_queued_document_ahead(app, id);
        continue;
      }
      // The picture is asked for as soon as the session is open, beside the open's count.
      auto session =
          open_queued_document_ahead(app, id, [&app](const types::EditorSession& opened) {
            submit_or_run(app, [&app, opened] { show_launch_picture(app, opened); });
          });
      if (!session) app.shell().end_launch_picture();
    }
  });
}

void start_engine_for_launch(Application& app) {
  if (collect_launch_paths(app.arguments(), {}).empty()) return;
  // A failed start is met again, and reported, by the first open that needs the engine.
  (void)app.workers().submit([&app] { (void)ensure_sidecar_client(app); });
  (void)app.workers().submit([] { prepare_launch_picture(); });
}

void on_second_instance(Application& app, std::span<const std::string> arguments,
                        const std::string& working_directory) {
  // Another file may become the tab shown.
  app.shell().end_launch_picture();
  enqueue_document_paths(app, collect_launch_paths(arguments, working_directory));
  focus_main_window(app);
}

void on_file_drop(Application& app, std::span<const std::filesystem::path> dropped) {
  app.shell().end_launch_picture();
  std::vector<std::filesystem::path> pdfs;
  for (const auto& path : dropped) {
    if (has_pdf_extension(path)) pdfs.push_back(path);
  }
  enqueue_document_paths(app, std::move(pdfs));
}

void focus_main_window(Application& app) {
  ShellPort& shell = app.shell();
  if (!shell.has_window(kMainWindowLabel)) return;
  for (auto request : {WindowRequest::show, WindowRequest::unminimize, WindowRequest::set_focus}) {
    (void)shell.request_window(kMainWindowLabel, request);
  }
}

}  // namespace wendle::app
