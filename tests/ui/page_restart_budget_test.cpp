/*
 * Runs a budget of three restarts in 120 seconds through lists of made-up times, a fresh budget
 * for each list, and compares the answers of take() with the expected ones.
 */
#include "ui/page_restart_budget.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace wendle::ui {
namespace {

using std::chrono::seconds;

struct BudgetCase {
  const char* what;
  std::vector<int> ends;  // seconds after the start at which the page's process ends
  std::vector<bool> restarted;
};

TEST(PageRestartBudget, AllowsAFewRestartsWithinTheWindowAndRecoversAfterIt) {
  // Only granted restarts fill the window, and one exactly 120 seconds old has left it: in the
  // third case the grants at 1 and 2 remain at 120, so another fits.
  const std::vector<BudgetCase> cases = {
      {"within the limit", {0, 10, 20}, {true, true, true}},
      {"one too many within the window", {0, 10, 20, 30}, {true, true, true, false}},
      {"refused ones do not count", {0, 1, 2, 3, 4, 120}, {true, true, true, false, false, true}},
      {"the window slides", {0, 50, 100, 119, 121, 149}, {true, true, true, false, true, false}},
      {"rare ends are always recovered from",
       {0, 200, 400, 600, 800},
       {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    PageRestartBudget budget(3, seconds(120));
    const auto start = PageRestartBudget::Clock::time_point{} + seconds(1000);
    std::vector<bool> restarted;
    for (int end : c.ends) restarted.push_back(budget.take(start + seconds(end)));
    EXPECT_EQ(restarted, c.restarted) << c.what;
  }
}

}  // namespace
}  // namespace wendle::ui
