#include "services/agent/agent_lease.hpp"

#include <algorithm>

#include "services/agent/agent_trace.hpp"
#include "services/agent/lease_renewal.hpp"

namespace wendle::services::agent {

AgentRunEndSignal::~AgentRunEndSignal() {
  if (!state_) return;
  state_->outcome.set(std::nullopt);  // ignored when an outcome was sent
  state_->ended.request_stop();
}

void AgentRunEndSignal::send(AgentRunOutcome outcome) { state_->outcome.set(std::move(outcome)); }

void renew_agent_lease(const AgentRunState& run, const LeaseRenewal& renewal) {
  const std::optional<std::string> token = renewal.login_token();
  if (!token || token->empty()) return;
  const RenewalOutcome outcome = send_lease_renewal(renewal.client, renewal.url, *token,
                                                    renewal.ticket, run.ended.get_token());
  if (run.ended.stop_requested()) return;
  trace_agent_event("lease.renew", renewal.run_id, renewal_outcome_text(outcome));
}

std::optional<AgentRunOutcome> keep_lease_until_run_ends(const AgentRunState& run,
                                                         const LeaseRenewal& renewal,
                                                         std::chrono::milliseconds period) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point due = Clock::now();
  while (true) {
    // The run's end is looked at first: once it has ended, no further renewal goes out.
    if (auto outcome = run.outcome.wait_until(due)) return std::move(*outcome);
    // A tick taken late moves the ones after it.
    due = std::max(due, Clock::now()) + period;
    renew_agent_lease(run, renewal);
  }
}

}  // namespace wendle::services::agent
