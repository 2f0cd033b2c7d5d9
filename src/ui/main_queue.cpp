#include "ui/main_queue.hpp"

#include <utility>

#include "ui/guarded_callback.hpp"

namespace wendle::ui {

MainQueue::~MainQueue() { close(); }

void MainQueue::post(Job job) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    return;  // `job` is released here, on the posting thread
  }
  jobs_.push_back(std::move(job));
  if (open_) schedule_locked();
}

void MainQueue::open() {
  std::lock_guard lock(mutex_);
  if (closed_ || open_) return;
  open_ = true;
  if (!jobs_.empty()) schedule_locked();
}

void MainQueue::close() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(jobs_);
    if (source_ != 0) {
      g_source_remove(source_);
      source_ = 0;
    }
  }
  // Released outside the lock: a job's captures may post (and be refused) as they go.
}

void MainQueue::schedule_locked() {
  if (source_ != 0) return;
  // Default priority, ahead of redraws: answers and events should not wait for idle time.
  source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::dispatch, this, nullptr);
}

gboolean MainQueue::dispatch(gpointer self) noexcept {
  auto* queue = static_cast<MainQueue*>(self);
  std::deque<Job> batch;
  {
    std::lock_guard lock(queue->mutex_);
    queue->source_ = 0;
    batch.swap(queue->jobs_);
  }
  for (auto& job : batch) {
    guarded("main-thread job", [&] { job(); });
  }
  return G_SOURCE_REMOVE;
}

}  // namespace wendle::ui
