// Keeping a model ticket's lease while the agent run it was issued for lasts: a renewal at once,
// then one every period (30 s), until the run ends. At most one renewal is in flight; a tick that
// comes due meanwhile is taken as soon as the renewal has ended, and the next one is then due a
// period later (late ticks are not caught up in a burst). A renewal's outcome never stops the run
// or the loop. When the run ends while a renewal is in flight, the renewal is abandoned at once
// and traced nowhere.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/latch.hpp"
#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"

namespace wendle::services::agent {

inline constexpr std::chrono::milliseconds kLeaseRenewalPeriod = std::chrono::seconds(30);

// What a run ends with: the sidecar's final reply, or an error code.
using AgentRunOutcome = base::Result<base::JsonValue>;

// The end of one run as its chat waits for it: the outcome (none when the run ended without one:
// it threw, or it never ran), and the stop that abandons the renewal in flight.
struct AgentRunState {
  base::Latch<std::optional<AgentRunOutcome>> outcome;
  std::stop_source ended;
};

// Held by the run's job. Sends the outcome once; when it goes without having sent one, the run
// counts as ended without an outcome. Either way the run's end is signalled, so a renewal in
// flight is abandoned.
class AgentRunEndSignal {
 public:
  explicit AgentRunEndSignal(std::shared_ptr<AgentRunState> state) : state_(std::move(state)) {}
  AgentRunEndSignal(AgentRunEndSignal&&) noexcept = default;
  AgentRunEndSignal& operator=(AgentRunEndSignal&&) = delete;
  ~AgentRunEndSignal();

  void send(AgentRunOutcome outcome);

 private:
  std::shared_ptr<AgentRunState> state_;
};

// What each renewal needs; all of it is the chat's and outlives the loop.
struct LeaseRenewal {
  const maker_api::HttpClient& client;
  std::string_view url;
  std::string_view ticket;
  std::string_view run_id;
  // The stored login token read afresh; none when there is no usable one, and then the tick sends
  // nothing and traces nothing.
  std::function<std::optional<std::string>()> login_token;
};

// One renewal while the run is watched: traced "lease.renew" with its outcome, unless the run
// ended while it was in flight. Blocks: worker threads only.
void renew_agent_lease(const AgentRunState& run, const LeaseRenewal& renewal);

// Waits for the run's end, renewing the lease on every tick meanwhile; the run's outcome. Blocks:
// worker threads only.
std::optional<AgentRunOutcome> keep_lease_until_run_ends(
    const AgentRunState& run, const LeaseRenewal& renewal,
    std::chrono::milliseconds period = kLeaseRenewalPeriod);

}  // namespace wendle::services::agent
