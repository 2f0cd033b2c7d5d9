// A desktop shell stand-in for the application core's tests: windows are labels, events and
// window requests are recorded, and waits for events are bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_port.hpp"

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

  bool has_window(std::string_view label) override {
    std::lock_guard lock(mutex_);
    return windows.contains(label);
  }

  std::expected<void, std::string> request_window(std::string_view label, WindowRequest request) override {
    std::lock_guard lock(mutex_);
    window_requests_.emplace_back(std::string(label), request);
    if (request == WindowRequest::remove_decorations && !refuse_decorations.empty()) {
      return std::unexpected(refuse_decorations);
    }
    return {};
  }

  std::expected<void, std::string> emit(std::string_view event, const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back(Event{std::string(event), payload});
    changed_.notify_all();
    return {};
  }

  FileDialogResult run_file_dialog(const FileDialogRequest&) override { return {}; }
  std::expected<std::filesystem::path, std::string> app_data_dir() override { return std::unexpected("none"); }
  std::expected<std::filesystem::path, std::string> app_local_data_dir() override { return std::unexpected("none"); }
  void run_on_main(std::move_only_function<void()> work) override { work(); }

  // Waits until at least `count` events have been emitted; false after a generous timeout.
  bool wait_for_events(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
  }

  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<std::pair<std::string, WindowRequest>> window_requests() {
    std::lock_guard lock(mutex_);
    return window_requests_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::vector<std::pair<std::string, WindowRequest>> window_requests_;
};

}  // namespace wendle::app::testing
