/*
 * Runs work on a pthread with a chosen stack size and reports how it ended. The job lives on the
 * caller's stack and is shared with the thread by pointer; the join keeps it alive long enough and
 * makes `end` readable without a lock.
 */
#include "platform/large_stack_thread.hpp"

#include <pthread.h>

#include <string>

#include "platform/fd_io.hpp"

namespace wendle::platform {
namespace {

// pthread_setname_np refuses a longer name outright, so it is cut beforehand.
constexpr std::size_t kThreadNameBytes = 15;

struct ThreadJob {
  std::move_only_function<void()> work;
  std::string name;
  ThreadEnd end = ThreadEnd::returned;
};

void* thread_main(void* argument) {
  auto* job = static_cast<ThreadJob*>(argument);
  (void)pthread_setname_np(pthread_self(), job->name.c_str());
  try {
    job->work();
  } catch (...) {
    // No exception may leave a thread's entry; the joining thread decides what it means.
    job->end = ThreadEnd::threw;
  }
  return nullptr;
}

}  // namespace

base::Result<ThreadEnd> run_on_large_stack_thread(const ThreadSpec& spec,
                                                  std::move_only_function<void()> work) {
  ThreadJob job{std::move(work), std::string(spec.name.substr(0, kThreadNameBytes))};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The pthread calls return their error number instead of setting errno; a refused stack size
  // skips the thread's creation.
  int result = pthread_attr_setstacksize(&attributes, spec.stack_bytes);
  pthread_t thread{};
  if (result == 0) result = pthread_create(&thread, &attributes, thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (result != 0) return base::fail(system_error_text(result));
  pthread_join(thread, nullptr);
  return job.end;
}

}  // namespace wendle::platform
