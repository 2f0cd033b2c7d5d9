#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace wendle::base {

struct WorkerPoolOptions {
  // Workers that stay alive however long they are idle.
  std::size_t core_threads = 2;
  // How long a worker above the core count waits for work before it exits.
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
  // How many jobs submitted from outside the pool run at once in lane 0, the lane every pool has
  // (at least 1); later ones wait for a place.
  std::size_t max_outside_jobs = 128;
  // The places of the further lanes 1, 2, ... in that order (each at least 1).
  std::vector<std::size_t> more_lanes;
};

// A pool of worker threads for jobs that may block for a long time (gRPC
// calls, lock waits, waits of 30 s and more).
//
// Jobs submitted from outside the pool (the commands of the front end, the
// program's own background work) run in lanes, each with its own number of
// places: while all places of a lane are taken, later jobs of that lane wait in
// order for one of them to end, so a flood of jobs that block costs queue
// entries, not threads without end. A lane's waiting jobs never wait for
// another lane: a flood that fills one lane holds back no job of another.
// Below its lane's limit a job never waits for another job to finish: when no
// worker is free at submission, the pool starts one more thread, so jobs that
// wait for each other cannot starve the pool.
//
// A job submitted by a job (from one of the pool's own threads) is never held
// back by any limit and runs before the waiting outside jobs: its submitter may
// be waiting for it while it holds one of the places.
//
// A timed job (run_at) runs at its time, without a place, whatever the lanes
// hold: idle workers wake for the next one, and while one is due to come, some
// worker is idle, or about to be, to see it come. Timed jobs should be short.
//
// Workers above the core count exit after the idle timeout. Threads start on
// demand; an idle pool of a new owner holds none.
//
// A job that throws has its exception dropped at the top of the worker (after
// the stack has unwound, which is what marks poisonable locks); jobs report
// their results through values, never exceptions.
//
// All members may be called from any thread, including from inside jobs.
// Destruction runs every queued job, also jobs submitted by jobs meanwhile, and
// the timed jobs whose time has come while it waits for them, drops the timed
// jobs still to come unrun, and joins all threads; it must not run on one of
// the pool's own threads.
class WorkerPool {
 public:
  using Job = std::move_only_function<void()>;
  using Clock = std::chrono::steady_clock;

  explicit WorkerPool(WorkerPoolOptions options = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; one from outside the pool waits for a place in `lane`. False when the pool has
  // no such lane, or when no thread could be started and none is running; the job has then been
  // dropped unrun. When a thread could not be added but others run, the job waits for the next
  // free worker.
  [[nodiscard]] bool submit(Job job, std::size_t lane = 0);

  // Runs `job` at `at` (at once when that has passed). Its ticket for cancel, or none when no
  // thread could be started and none is running; the job has then been dropped unrun.
  [[nodiscard]] std::optional<std::uint64_t> run_at(Clock::time_point at, Job job);

  // Drops the timed job of `ticket` unrun; false when it has started already (or never was).
  bool cancel(std::uint64_t ticket);

  // Whether the calling thread is one of this pool's workers.
  bool on_pool_thread() const;

  // Threads currently alive (busy or idle).
  std::size_t thread_count() const;

 private:
  struct Lane {
    std::size_t places = 1;
    std::size_t running = 0;
    std::deque<Job> waiting;
  };
  // A job taken to run, and the lane whose place it holds (none for a nested or a timed job).
  struct Taken {
    Job job;
    std::optional<std::size_t> lane;
    bool timed = false;
  };
  struct Timed {
    Clock::time_point at;
    Job job;
  };
  using TimerKey = std::pair<Clock::time_point, std::uint64_t>;  // time, ticket

  void run_worker();
  bool start_thread();                                      // with mutex_ held
  bool make_worker_for(bool runs_now);                      // with mutex_ held
  std::size_t startable_jobs(Clock::time_point now) const;  // with mutex_ held
  std::optional<Taken> take_next(Clock::time_point now);    // with mutex_ held
  bool needs_watcher(Clock::time_point now) const;          // with mutex_ held
  void retire_current_thread();                             // with mutex_ held
  std::vector<std::thread> take_finished();                 // with mutex_ held

  const WorkerPoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable all_exited_;
  std::deque<Job> nested_;  // submitted by jobs: always run, and first
  std::vector<Lane> lanes_;
  std::map<std::uint64_t, Timed> timed_;  // by ticket
  std::set<TimerKey> timer_order_;        // the timed jobs, earliest first
  std::uint64_t next_ticket_ = 0;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> finished_;  // exited workers not joined yet
  std::size_t idle_ = 0;               // workers waiting for a job
  std::size_t starting_ = 0;           // threads started that have not looked at the queues yet
  std::size_t timed_running_ = 0;      // workers running a timed job, which soon look again
  bool stopping_ = false;
};

}  // namespace wendle::base
