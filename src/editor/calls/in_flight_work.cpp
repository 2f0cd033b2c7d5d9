/*
 * Keeps a locked table of cancel callbacks by ticket, which can be closed and cancelled as a
 * whole, and a scoped entry that takes its ticket out again on destruction.
 */
#include "editor/calls/in_flight_work.hpp"

#include <utility>

namespace wendle::editor::calls {

std::optional<std::uint64_t> InFlightWork::enter(Cancel cancel) {
  std::lock_guard lock(mutex_);
  if (closed_) return std::nullopt;
  const std::uint64_t ticket = ++next_ticket_;
  entries_.emplace(ticket, std::move(cancel));
  return ticket;
}

void InFlightWork::leave(std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  entries_.erase(ticket);
}

void InFlightWork::cancel_all() {
  // Under the lock: work cannot leave, and so cannot free what its cancel touches, meanwhile.
  std::lock_guard lock(mutex_);
  // Set under the lock that enter also takes, so work is either in the table and cancelled below,
  // or refused; none slips in between.
  closed_ = true;
  for (auto& [ticket, cancel] : entries_) cancel();
}

std::optional<InFlightEntry> InFlightEntry::enter(std::shared_ptr<InFlightWork> work,
                                                  InFlightWork::Cancel cancel) {
  if (!work) return InFlightEntry(nullptr, 0);
  auto ticket = work->enter(std::move(cancel));
  if (!ticket) return std::nullopt;
  return InFlightEntry(std::move(work), *ticket);
}

// The move empties other.work_, so the moved-from entry's destructor skips leave and the ticket is
// given back once.
InFlightEntry::InFlightEntry(InFlightEntry&& other) noexcept
    : work_(std::move(other.work_)), ticket_(other.ticket_) {}

InFlightEntry::~InFlightEntry() {
  if (work_) work_->leave(ticket_);
}

}  // namespace wendle::editor::calls
