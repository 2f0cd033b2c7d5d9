#include "app/dispatch/invocation.hpp"

#include <cassert>
#include <utility>

#include "app/app_errors.hpp"

namespace wendle::app {

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    fail_if_open();
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() { fail_if_open(); }

void Responder::answer(CommandAnswer answer) {
  assert(sink_ && "a command call is answered exactly once");
  if (!sink_) return;
  auto sink = std::exchange(sink_, nullptr);
  sink(std::move(answer));
}

void Responder::fail_if_open() noexcept {
  if (!sink_) return;
  try {
    answer(base::fail(kCommandFailed));
  } catch (...) {
    // A sink that throws here has nobody left to tell; the call is closed all the same.
  }
}

}  // namespace wendle::app
