/*
 * Sliding count: with limit 2 and window 10 s, takes at 0, 4, 9 and 10 s give true, true, false,
 * true.
 */
#include "ui/page_restart_budget.hpp"

namespace wendle::ui {

bool PageRestartBudget::take(Clock::time_point now) {
  while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
  if (taken_.size() >= limit_) return false;
  taken_.push_back(now);
  return true;
}

}  // namespace wendle::ui
