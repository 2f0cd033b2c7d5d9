#include "base/worker_pool.hpp"

#include <algorithm>
#include <system_error>

namespace wendle::base {

WorkerPool::WorkerPool(WorkerPoolOptions options)
    // Made in place: a lane's queue cannot be copied, and the vector would copy on growing.
    : options_(std::move(options)), lanes_(1 + options_.more_lanes.size()) {
  for (std::size_t index = 0; index < lanes_.size(); ++index) {
    const std::size_t places =
        index == 0 ? options_.max_outside_jobs : options_.more_lanes[index - 1];
    lanes_[index].places = std::max<std::size_t>(places, 1);
  }
}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> finished;
  std::map<std::uint64_t, Timed> never_due;  // released after the lock
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_ready_.notify_all();
    all_exited_.wait(lock, [&] { return threads_.empty(); });
    finished = take_finished();
    never_due.swap(timed_);
    timer_order_.clear();
  }
  for (auto& thread : finished) thread.join();
}

bool WorkerPool::submit(Job job, std::size_t lane) {
  std::vector<std::thread> finished;
  Job refused;  // released after the lock
  {
    std::lock_guard lock(mutex_);
    const bool nested = threads_.contains(std::this_thread::get_id());
    if (!nested && lane >= lanes_.size()) return false;
    std::deque<Job>& queue = nested ? nested_ : lanes_[lane].waiting;
    queue.push_back(std::move(job));
    if (!make_worker_for(true)) {
      refused = std::move(queue.back());
      queue.pop_back();
    }
    finished = take_finished();
  }
  for (auto& thread : finished) thread.join();
  return !refused;
}

std::optional<std::uint64_t> WorkerPool::run_at(Clock::time_point at, Job job) {
  std::vector<std::thread> finished;
  Job refused;  // released after the lock
  std::optional<std::uint64_t> ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++next_ticket_;
    timed_.emplace(*ticket, Timed{at, std::move(job)});
    timer_order_.emplace(at, *ticket);
    if (!make_worker_for(at <= Clock::now())) {
      refused = std::move(timed_.extract(*ticket).mapped().job);
      timer_order_.erase({at, *ticket});
      ticket.reset();
    }
    finished = take_finished();
  }
  for (auto& thread : finished) thread.join();
  return ticket;
}

bool WorkerPool::cancel(std::uint64_t ticket) {
  Job dropped;  // released after the lock
  {
    std::lock_guard lock(mutex_);
    auto found = timed_.find(ticket);
    if (found == timed_.end()) return false;
    dropped = std::move(found->second.job);
    timer_order_.erase({found->second.at, ticket});
    timed_.erase(found);
  }
  return true;
}

bool WorkerPool::make_worker_for(bool runs_now) {
  // Every job that may run now needs a worker that is free to take it: an idle one already woken
  // for it, or a new one. An outside job beyond its lane's limit waits instead; the worker whose
  // job of that lane ends takes it. A timed job still to come needs a worker that watches for its
  // time: an idle one is woken to look at the new time, or a new one started to do it.
  const auto now = Clock::now();
  const bool short_of_workers = runs_now && startable_jobs(now) > idle_ + starting_;
  if (!short_of_workers && !needs_watcher(now)) {
    work_ready_.notify_one();
    return true;
  }
  return start_thread() || !threads_.empty();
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

std::size_t WorkerPool::startable_jobs(Clock::time_point now) const {
  std::size_t count = nested_.size();
  for (const Lane& lane : lanes_) {
    const std::size_t free = lane.running < lane.places ? lane.places - lane.running : 0;
    count += std::min(lane.waiting.size(), free);
  }
  for (const auto& [time, ticket] : timer_order_) {
    if (time > now) break;
    ++count;
  }
  return count;
}

bool WorkerPool::needs_watcher(Clock::time_point now) const {
  // A timed job whose time has come is taken by the workers that are awake; one still to come
  // needs a worker that waits for it: an idle one, one about to be, or one running a timed job,
  // which is short.
  return !timer_order_.empty() && timer_order_.begin()->first > now &&
         idle_ + starting_ + timed_running_ == 0;
}

std::optional<WorkerPool::Taken> WorkerPool::take_next(Clock::time_point now) {
  if (!timer_order_.empty() && timer_order_.begin()->first <= now) {
    const std::uint64_t ticket = timer_order_.begin()->second;
    timer_order_.erase(timer_order_.begin());
    ++timed_running_;
    return Taken{std::move(timed_.extract(ticket).mapped().job), std::nullopt, true};
  }
  if (!nested_.empty()) {
    Job job = std::move(nested_.front());
    nested_.pop_front();
    return Taken{std::move(job), std::nullopt};
  }
  for (std::size_t index = 0; index < lanes_.size(); ++index) {
    Lane& lane = lanes_[index];
    if (lane.running >= lane.places || lane.waiting.empty()) continue;
    Job job = std::move(lane.waiting.front());
    lane.waiting.pop_front();
    ++lane.running;
    return Taken{std::move(job), index};
  }
  return std::nullopt;
}

void WorkerPool::run_worker() {
  std::unique_lock lock(mutex_);
  --starting_;
  auto idle_since = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    if (auto taken = take_next(now)) {
      // This worker may have been the one watching for the next timed job; a long job needs
      // another to take over.
      if (needs_watcher(now)) (void)start_thread();
      lock.unlock();
      try {
        taken->job();
      } catch (...) {
        // See the class comment: the job's own failure is not the pool's.
      }
      taken->job = nullptr;  // its captures are released outside the lock
      lock.lock();
      if (taken->lane) --lanes_[*taken->lane].running;
      if (taken->timed) --timed_running_;
      idle_since = Clock::now();
      continue;
    }
    // Outside jobs still waiting for a place are taken by the workers that hold the places.
    if (stopping_) break;
    // Idle: until work comes, until the next timed job, and, above the core count, until the idle
    // time is over; a worker whose idle time is over stays only as the last one watching.
    std::optional<Clock::time_point> wake;
    if (!timer_order_.empty()) wake = timer_order_.begin()->first;
    if (threads_.size() > options_.core_threads) {
      const auto idle_end = idle_since + options_.idle_timeout;
      const bool last_watching = !timer_order_.empty() && idle_ + starting_ + timed_running_ == 0;
      if (now >= idle_end && !last_watching) break;
      if (now < idle_end) wake = std::min(wake.value_or(idle_end), idle_end);
    }
    ++idle_;
    if (wake) {
      work_ready_.wait_until(lock, *wake);
    } else {
      work_ready_.wait(lock);
    }
    --idle_;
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
