// A desktop shell stand-in for the application core's tests: windows are labels, events, window
// requests and dialog requests are recorded, dialogs answer from a script, and waits for events
// are bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/shell_port.hpp"

namespace wendle::app::testing {

class FakeShellPort : public ShellPort {
 public:
  struct Event {
    std::string name;
    base::JsonValue payload;
  };

  // What a test sets up before use.
  std::set<std::string, std::less<>> windows{std::string(kMainWindowLabel)};
  std::string refuse_decorations;  // non-empty: the decorations request fails with this text
  std::optional<std::filesystem::path> data_dir;  // none: the data folders cannot be resolved
  std::deque<FileDialogResult> dialog_answers;    // in order; a dialog beyond them is cancelled

  bool has_window(std::string_view label) override {
    std::lock_guard lock(mutex_);
    return windows.contains(label);
  }

  base::Result<> request_window(std::string_view label, WindowRequest request) override {
    std::lock_guard lock(mutex_);
    window_requests_.emplace_back(std::string(label), request);
    if (request == WindowRequest::remove_decorations && !refuse_decorations.empty()) {
      return base::fail(refuse_decorations);
    }
    return {};
  }

  base::Result<> emit(std::string_view event, const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back(Event{std::string(event), payload});
    changed_.notify_all();
    return {};
  }

  FileDialogResult run_file_dialog(const FileDialogRequest& request) override {
    std::lock_guard lock(mutex_);
    dialog_requests_.push_back(request);
    if (dialog_answers.empty()) return {};
    FileDialogResult answer = std::move(dialog_answers.front());
    dialog_answers.pop_front();
    return answer;
  }

  base::Result<std::filesystem::path> app_data_dir() override {
    std::lock_guard lock(mutex_);
    if (!data_dir) return base::fail("none");
    return *data_dir;
  }
  base::Result<std::filesystem::path> app_local_data_dir() override { return app_data_dir(); }
  void run_on_main(std::move_only_function<void()> work) override { work(); }

  // Waits until at least `count` events have been emitted; false after a generous timeout.
  bool wait_for_events(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return events_.size() >= count; });
  }

  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<std::pair<std::string, WindowRequest>> window_requests() {
    std::lock_guard lock(mutex_);
    return window_requests_;
  }

  std::vector<FileDialogRequest> dialog_requests() {
    std::lock_guard lock(mutex_);
    return dialog_requests_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::vector<std::pair<std::string, WindowRequest>> window_requests_;
  std::vector<FileDialogRequest> dialog_requests_;
};

}  // namespace wendle::app::testing
