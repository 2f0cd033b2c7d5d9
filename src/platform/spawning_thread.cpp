#include "platform/spawning_thread.hpp"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/latch.hpp"

namespace wendle::platform {
namespace {

class SpawningThread {
 public:
  SpawningThread() : thread_([this] { serve(); }) { thread_.detach(); }

  void run(std::move_only_function<void()>& work) {
    base::Latch<> done;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(Job{&work, &done});
    }
    wake_.notify_one();
    (void)done.wait();
  }

 private:
  struct Job {
    std::move_only_function<void()>* work;
    base::Latch<>* done;
  };

  [[noreturn]] void serve() {
    // No signal handler ever runs here, so none can run in a child between its creation and its
    // exec either: the child starts with this mask and clears it only right before the exec.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    while (true) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty(); });
        job = queue_.front();
        queue_.pop_front();
      }
      (*job.work)();
      job.done->set();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::thread thread_;  // last: it starts serving as soon as it is made
};

}  // namespace

base::Result<> run_on_spawning_thread(std::move_only_function<void()> work) {
  try {
    // Made once and never destroyed: the thread must outlive every child, so it ends only with
    // the process. A failed start is retried by the next call.
    static SpawningThread* const spawning = new SpawningThread();
    spawning->run(work);
    return {};
  } catch (const std::system_error& error) {
    return base::fail(error.code().message());
  }
}

}  // namespace wendle::platform
