#include "app/startup/context_thread.hpp"

#include <pthread.h>

#include <string>
#include <system_error>

#include "app/startup/start_up_failure.hpp"

namespace wendle::app {
namespace {

struct ContextJob {
  std::move_only_function<void()> body;
  bool failed = false;
};

void* context_thread_main(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  (void)pthread_setname_np(pthread_self(), std::string(kContextThreadName).c_str());
  try {
    job->body();
  } catch (...) {
    // Reported by the joining thread, as the thread's own failure.
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

void run_on_context_thread(std::move_only_function<void()> body) {
  ContextJob job{std::move(body)};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int result = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes);
  pthread_t thread{};
  if (result == 0) result = pthread_create(&thread, &attributes, context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    stop_program(failure_with_cause(kContextThreadUnavailableText, std::system_category().message(result)));
  }
  pthread_join(thread, nullptr);
  if (job.failed) stop_program(kContextPanicText);
}

}  // namespace wendle::app
