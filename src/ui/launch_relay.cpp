#include "ui/launch_relay.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "app/document_open/document_open_feeders.hpp"
#include "base/latch.hpp"

namespace wendle::ui {
namespace {

// Who has the launch: the main thread (taken) or the guard, which gave up waiting (abandoned).
// Whichever moves it out of `waiting` first decides.
enum class Turn { waiting, taken, abandoned };

struct Handoff {
  std::atomic<Turn> turn{Turn::waiting};
  base::Latch<bool> taken;  // true once the work has run; false when it never will
};

// The main thread's side. Dropped unrun (the queue is closed), it answers "not taken".
class HandoffJob {
 public:
  HandoffJob(std::shared_ptr<Handoff> handoff, platform::SecondLaunch launch,
             app::Application& application)
      : handoff_(std::move(handoff)), launch_(std::move(launch)), application_(&application) {}
  HandoffJob(HandoffJob&&) noexcept = default;
  HandoffJob& operator=(HandoffJob&&) = delete;
  ~HandoffJob() {
    if (handoff_) handoff_->taken.set(false);
  }

  void operator()() {
    Turn expected = Turn::waiting;
    if (!handoff_->turn.compare_exchange_strong(expected, Turn::taken)) return;
    app::on_second_instance(*application_, launch_.arguments, launch_.working_directory);
    std::exchange(handoff_, nullptr)->taken.set(true);
  }

 private:
  std::shared_ptr<Handoff> handoff_;
  platform::SecondLaunch launch_;
  app::Application* application_;
};

bool wait_until_taken(Handoff& handoff, std::chrono::milliseconds wait) {
  if (auto taken = handoff.taken.wait_for(wait)) return *taken;
  Turn expected = Turn::waiting;
  if (handoff.turn.compare_exchange_strong(expected, Turn::abandoned)) return false;
  return handoff.taken.wait();  // the main thread took it just now and is running it
}

}  // namespace

platform::SingleInstanceGuard::LaunchHandler relay_launches(app::ShellPort& shell,
                                                            app::Application& application,
                                                            std::chrono::milliseconds wait) {
  return [&shell, &application, wait](platform::SecondLaunch launch) {
    auto handoff = std::make_shared<Handoff>();
    shell.run_on_main(HandoffJob(handoff, std::move(launch), application));
    return wait_until_taken(*handoff, wait);
  };
}

}  // namespace wendle::ui
