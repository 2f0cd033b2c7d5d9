// The one way work reaches the GTK main thread: a queue that any thread posts to and the main
// loop drains, in posting order. Work posted before the queue is opened (the window does not
// exist yet) waits; work still queued when it is closed (the loop has ended) is dropped unrun, on
// the main thread, and later posts are dropped at once on the posting thread. So jobs must own
// nothing that may only be released on the main thread.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace wendle::ui {

class MainQueue {
 public:
  using Job = std::move_only_function<void()>;

  MainQueue() = default;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;
  // Main thread. Closes the queue.
  ~MainQueue();

  // Any thread.
  void post(Job job);
  // Main thread: queued and later work starts running.
  void open();
  // Main thread: drops what is queued and refuses what comes later. Idempotent.
  void close();

 private:
  static gboolean dispatch(gpointer self) noexcept;
  void schedule_locked();

  std::mutex mutex_;
  std::deque<Job> jobs_;
  bool open_ = false;
  bool closed_ = false;
  guint source_ = 0;  // the pending idle source, 0 when none
};

}  // namespace wendle::ui
