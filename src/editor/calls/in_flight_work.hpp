// The sidecar calls and waits under way, so that the end of the program can cut them short: a
// worker blocked in a long call, or in a start waiting for the sidecar's handshake, must not keep
// the process alive after the window has closed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace wendle::editor::calls {

// Shared by every client and start of one program (it lives in the sidecar manager's state).
// Any thread.
class InFlightWork {
 public:
  // Ends one piece of work early; it runs under the registry's lock, so it must only signal
  // (cancel a call context, set a latch) and never wait.
  using Cancel = std::function<void()>;

  InFlightWork() = default;
  InFlightWork(const InFlightWork&) = delete;
  InFlightWork& operator=(const InFlightWork&) = delete;

  // Registers work about to start, with the way to end it; its ticket, or none once `cancel_all`
  // has run, and the work must then not start.
  [[nodiscard]] std::optional<std::uint64_t> enter(Cancel cancel);
  // Unregisters; after it returns, the work's cancel is no longer run.
  void leave(std::uint64_t ticket);

  // Runs the cancel of everything registered and refuses everything later. Idempotent.
  void cancel_all();

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, Cancel> entries_;
  std::uint64_t next_ticket_ = 0;
  bool closed_ = false;
};

// Holds one registration for a scope: made by `enter`, left when it ends.
class InFlightEntry {
 public:
  // None when `work` is closed; with no `work` at all, an entry that registers nothing.
  [[nodiscard]] static std::optional<InFlightEntry> enter(std::shared_ptr<InFlightWork> work,
                                                          InFlightWork::Cancel cancel);
  InFlightEntry(InFlightEntry&& other) noexcept;
  InFlightEntry& operator=(InFlightEntry&&) = delete;
  ~InFlightEntry();

 private:
  InFlightEntry(std::shared_ptr<InFlightWork> work, std::uint64_t ticket)
      : work_(std::move(work)), ticket_(ticket) {}

  std::shared_ptr<InFlightWork> work_;
  std::uint64_t ticket_ = 0;
};

}  // namespace wendle::editor::calls
