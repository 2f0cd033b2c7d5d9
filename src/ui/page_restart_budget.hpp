// How often the window may load its page anew after the page's process ended. A process that
// ends now and then (killed for memory, a rare crash) is recovered from every time; one that ends
// again and again within a short time (a document that crashes it on every open) is not reloaded
// forever. GTK-free.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace wendle::ui {

class PageRestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // At most `limit` restarts within any stretch of `window`.
  PageRestartBudget(std::size_t limit, Clock::duration window) : limit_(limit), window_(window) {}

  // Takes one restart at `now` and says whether it is allowed. Restarts older than the window
  // no longer count; a refused one does not count either.
  bool take(Clock::time_point now);

 private:
  std::size_t limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> taken_;  // oldest first, all within the window of the last take
};

}  // namespace wendle::ui
