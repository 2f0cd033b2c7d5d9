/*
 * Runs the body on a large-stack thread and ends the program if that fails, so a return means the
 * body ran to its end.
 */
#include "app/startup/context_thread.hpp"

#include "app/startup/start_up_failure.hpp"
#include "platform/large_stack_thread.hpp"

namespace wendle::app {

void run_on_context_thread(std::move_only_function<void()> body) {
  auto ended = platform::run_on_large_stack_thread(
      {.stack_bytes = kContextThreadStackBytes, .name = kContextThreadName}, std::move(body));
  // stop_program never returns, so `ended` holds a value when the next line dereferences it.
  if (!ended) stop_program(failure_with_cause(kContextThreadUnavailableText, ended.error().code));
  if (*ended == platform::ThreadEnd::threw) stop_program(kContextPanicText);
}

}  // namespace wendle::app
