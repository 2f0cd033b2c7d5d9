/*
 * Passes a call's answer to its sink.
 */
#include "app/commands/invocation.hpp"

#include <cassert>
#include <utility>

namespace wendle::app {

void Responder::answer(CommandAnswer answer) {
  assert(sink_ && "a command call is answered exactly once");
  if (!sink_) return;
  // Emptied before the call, so answered() is true even if the sink throws.
  auto sink = std::exchange(sink_, nullptr);
  sink(std::move(answer));
}

}  // namespace wendle::app
