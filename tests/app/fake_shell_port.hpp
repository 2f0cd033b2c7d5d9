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
  std::optional<double> picture_scale;  // the launch picture's scale; none: no picture wanted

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

  std::optional<double> launch_picture_scale() override {
    std::lock_guard lock(mutex_);
    return launch_picture_ended_ ? std::nullopt : picture_scale;
  }
  void show_launch_picture(LaunchPicture picture) override {
    std::lock_guard lock(mutex_);
    launch_pictures_.push_back(std::move(picture));
    changed_.notify_all();
  }
  void end_launch_picture() override {
    std::lock_guard lock(mutex_);
    launch_picture_ended_ = true;
    changed_.notify_all();
  }

  // Waits until a launch picture was shown or ended; false after a generous timeout.
  bool wait_for_launch_picture() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return !launch_pictures_.empty() || launch_picture_ended_; });
  }
  std::vector<LaunchPicture> launch_pictures() {
    std::lock_guard lock(mutex_);
    return launch_pictures_;
  }
  bool launch_picture_ended() {
    std::lock_guard lock(mutex_);
    return launch_picture_ended_;
  }
  // As before any launch: no picture shown or ended.
  void forget_launch_picture() {
    std::lock_guard lock(mutex_);
    launch_pictures_.clear();
    launch_picture_ended_ = false;
  }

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
  std::vector<LaunchPicture> launch_pictures_;
  bool launch_picture_ended_ = false;
};

}  // namespace wendle::app::testing
