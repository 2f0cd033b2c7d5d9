#include "base/worker_pool.hpp"

#include <algorithm>
#include <system_error>

namespace wendle::base {

WorkerPool::WorkerPool(WorkerPoolOptions options)
    : options_(options), max_outside_jobs_(std::max<std::size_t>(options.max_outside_jobs, 1)) {}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_ready_.notify_all();
    all_exited_.wait(lock, [&] { return threads_.empty(); });
    finished = take_finished();
  }
  for (auto& thread : finished) thread.join();
}

bool WorkerPool::submit(Job job) {
  std::vector<std::thread> finished;
  bool accepted = true;
  {
    std::lock_guard lock(mutex_);
    std::deque<Job>& queue = threads_.contains(std::this_thread::get_id()) ? nested_ : outside_;
    queue.push_back(std::move(job));
    // Every job that may run now needs a worker that is free to take it: an idle one already
    // woken for it, or a new one. An outside job beyond the limit waits instead; the worker whose
    // outside job ends takes it.
    if (runnable_jobs() > idle_ + starting_) {
      if (!start_thread() && threads_.empty()) {
        queue.pop_back();
        accepted = false;
      }
    } else {
      work_ready_.notify_one();
    }
    finished = take_finished();
  }
  for (auto& thread : finished) thread.join();
  return accepted;
}

bool WorkerPool::on_pool_thread() const {
  std::lock_guard lock(mutex_);
  return threads_.contains(std::this_thread::get_id());
}

std::size_t WorkerPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

bool WorkerPool::start_thread() {
  // The new thread blocks on mutex_ (held by the caller) until it is stored.
  try {
    std::thread thread([this] { run_worker(); });
    const auto id = thread.get_id();
    threads_.emplace(id, std::move(thread));
  } catch (const std::system_error&) {
    return false;
  }
  ++starting_;
  return true;
}

std::size_t WorkerPool::runnable_jobs() const {
  const std::size_t places =
      outside_running_ < max_outside_jobs_ ? max_outside_jobs_ - outside_running_ : 0;
  return nested_.size() + std::min(outside_.size(), places);
}

bool WorkerPool::has_runnable_job() const { return runnable_jobs() > 0; }

void WorkerPool::run_worker() {
  std::unique_lock lock(mutex_);
  --starting_;
  for (;;) {
    if (has_runnable_job()) {
      const bool outside = nested_.empty();
      std::deque<Job>& queue = outside ? outside_ : nested_;
      Job job = std::move(queue.front());
      queue.pop_front();
      if (outside) ++outside_running_;
      lock.unlock();
      try {
        job();
      } catch (...) {
        // See the class comment: the job's own failure is not the pool's.
      }
      job = nullptr;  // its captures are released outside the lock
      lock.lock();
      if (outside) --outside_running_;
      continue;
    }
    // Outside jobs still waiting for a place are taken by the workers that hold the places.
    if (stopping_) break;
    ++idle_;
    const bool woken = work_ready_.wait_for(lock, options_.idle_timeout,
                                            [&] { return has_runnable_job() || stopping_; });
    --idle_;
    if (!woken && threads_.size() > options_.core_threads) break;
  }
  retire_current_thread();
}

void WorkerPool::retire_current_thread() {
  auto node = threads_.extract(std::this_thread::get_id());
  finished_.push_back(std::move(node.mapped()));
  if (threads_.empty()) all_exited_.notify_all();
}

std::vector<std::thread> WorkerPool::take_finished() {
  std::vector<std::thread> finished;
  finished.swap(finished_);
  return finished;
}

}  // namespace wendle::base
