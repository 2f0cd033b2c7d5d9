#include "app/dispatch/first_answer.hpp"

#include <utility>

namespace wendle::app {

void FirstAnswer::answer(CommandAnswer answer) {
  std::optional<Responder> responder;
  {
    std::lock_guard lock(mutex_);
    responder.swap(responder_);
  }
  // Outside the lock: the sink may call into the shell.
  if (responder) responder->answer(std::move(answer));
}

bool FirstAnswer::answered() const {
  std::lock_guard lock(mutex_);
  return !responder_;
}

Responder FirstAnswer::through(std::shared_ptr<FirstAnswer> first) {
  return Responder(
      [first = std::move(first)](CommandAnswer answer) { first->answer(std::move(answer)); });
}

}  // namespace wendle::app
