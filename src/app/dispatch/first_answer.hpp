// The answer of a call that more than one party may give: a page read is answered by its body or,
// when that is late, by the dispatcher's clock. The first answer goes out; later ones are dropped.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {

// Any thread.
class FirstAnswer {
 public:
  explicit FirstAnswer(Responder responder) : responder_(std::move(responder)) {}

  // Answers the call unless it has been answered.
  void answer(CommandAnswer answer);

  bool answered() const;

  // A responder whose answer goes through `first`; it takes part like any other answer.
  static Responder through(std::shared_ptr<FirstAnswer> first);

 private:
  mutable std::mutex mutex_;
  std::optional<Responder> responder_;  // none once answered
};

}  // namespace wendle::app
