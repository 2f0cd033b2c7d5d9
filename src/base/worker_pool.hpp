#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace wendle::base {

struct WorkerPoolOptions {
  // Workers that stay alive however long they are idle.
  std::size_t core_threads = 2;
  // How long a worker above the core count waits for work before it exits.
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
  // How many jobs submitted from outside the pool run at once (at least 1); later ones wait for
  // a place.
  std::size_t max_outside_jobs = 128;
};

// A pool of worker threads for jobs that may block for a long time (gRPC
// calls, lock waits, waits of 30 s and more).
//
// Jobs submitted from outside the pool (the commands of the front end, the
// program's own background work) run at most `max_outside_jobs` at a time:
// while that many run, later ones wait in order for one of them to end, so a
// flood of jobs that block costs queue entries, not threads without end. Below
// that limit a job never waits for another job to finish: when no worker is
// free at submission, the pool starts one more thread, so jobs that wait for
// each other cannot starve the pool.
//
// A job submitted by a job (from one of the pool's own threads) is never held
// back by the limit and runs before the waiting outside jobs: its submitter
// may be waiting for it while it holds one of the places.
//
// Workers above the core count exit after the idle timeout. Threads start on
// demand; an idle pool of a new owner holds none.
//
// A job that throws has its exception dropped at the top of the worker (after
// the stack has unwound, which is what marks poisonable locks); jobs report
// their results through values, never exceptions.
//
// All members may be called from any thread, including from inside jobs.
// Destruction runs every queued job, also jobs submitted by jobs meanwhile,
// and joins all threads; it must not run on one of the pool's own threads.
class WorkerPool {
 public:
  using Job = std::move_only_function<void()>;

  explicit WorkerPool(WorkerPoolOptions options = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job. False only when no thread could be started and none is
  // running, in which case the job has been dropped unrun. When a thread could
  // not be added but others run, the job waits for the next free worker.
  [[nodiscard]] bool submit(Job job);

  // Whether the calling thread is one of this pool's workers.
  bool on_pool_thread() const;

  // Threads currently alive (busy or idle).
  std::size_t thread_count() const;

 private:
  void run_worker();
  bool start_thread();                       // with mutex_ held
  bool has_runnable_job() const;             // with mutex_ held
  std::size_t runnable_jobs() const;         // with mutex_ held
  void retire_current_thread();              // with mutex_ held
  std::vector<std::thread> take_finished();  // with mutex_ held

  const WorkerPoolOptions options_;
  const std::size_t max_outside_jobs_;  // at least 1
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable all_exited_;
  std::deque<Job> nested_;   // submitted by jobs: always run, and first
  std::deque<Job> outside_;  // submitted from elsewhere: run within the limit
  std::size_t outside_running_ = 0;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> finished_;  // exited workers not joined yet
  std::size_t idle_ = 0;               // workers waiting for a job
  std::size_t starting_ = 0;           // threads started that have not looked at the queues yet
  bool stopping_ = false;
};

}  // namespace wendle::base
