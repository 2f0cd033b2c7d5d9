#include "app/dispatch/dispatch_command.hpp"

#include <memory>

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "app/dispatch/command_lanes.hpp"
#include "app/dispatch/first_answer.hpp"
#include "base/echo_clip.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/calls/raw_call.hpp"

namespace wendle::app {
namespace {

// How long after its deadline a page read is answered for when its body has not answered: the
// call layer's grace, in which a stalled call ends itself, and a second more, so that a body that
// started at once always answers first.
constexpr auto kPageReadGrace = editor::calls::kCallDeadlineGrace + std::chrono::seconds(1);

void run_as_task(Application& app, const CommandEntry& entry, Invocation& call) {
  // Shared with the job, so that a job the pool refuses can still be answered here.
  auto owned = std::make_shared<Invocation>(std::move(call));
  const bool started =
      app.workers().submit([&app, &entry, owned] { entry.run(app, *owned); }, kDefaultLane);
  if (!started) owned->responder.answer(base::fail(kCommandUnavailable));
}

// A read counts its deadline from when it was asked, as if it had been sent at once: when
// the deadline and the grace have passed, it is answered as a sidecar call whose deadline passes
// on the client side is ("sidecar_subscription_cancelled"), whether it is still waiting for a
// place (it is then never sent) or still running (its body goes on to the end of its own call,
// holding its place, and its answer is dropped). So a backlog behind stalled reads ends with them,
// not one turn of the places after another.
void run_as_read(Application& app, const CommandEntry& entry, Invocation& call, std::size_t lane) {
  auto answer = std::make_shared<FirstAnswer>(std::move(call.responder));
  auto read = std::make_shared<Invocation>(
      Invocation{std::move(call.command), std::move(call.payload), FirstAnswer::through(answer)});
  base::WorkerPool& pool = app.workers();
  const auto timer = pool.run_at(
      base::WorkerPool::Clock::now() + entry.read_deadline + kPageReadGrace,
      [answer] { answer->answer(base::fail(editor::calls::kSidecarSubscriptionCancelled)); });
  const bool started = pool.submit(
      [&app, &entry, read, answer, timer] {
        if (!answer->answered()) entry.run(app, *read);
        if (timer) (void)app.workers().cancel(*timer);
      },
      lane);
  if (started) return;
  if (timer) (void)pool.cancel(*timer);
  answer->answer(base::fail(kCommandUnavailable));
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += base::clip_echo(name);
  text += " not found";
  return text;
}

void dispatch_command_entry(Application& app, const CommandEntry& entry, Invocation& call) {
  switch (entry.runs) {
    case Runs::main_thread:
      return entry.run(app, call);
    case Runs::task:
      return run_as_task(app, entry, call);
    case Runs::page_read:
      return run_as_read(app, entry, call, kPageReadLane);
    case Runs::byte_read:
      return run_as_read(app, entry, call, kByteReadLane);
  }
}

bool dispatch_command(Application& app, CommandLookup lookup, Invocation& call) {
  const CommandEntry* entry = lookup(call.command);
  if (!entry) return false;
  dispatch_command_entry(app, *entry, call);
  return true;
}

bool dispatch_command_once(Application& app, CommandLookup lookup, Invocation call) {
  if (dispatch_command(app, lookup, call)) return true;
  call.responder.answer(base::fail(command_not_found_text(call.command)));
  return false;
}

}  // namespace wendle::app
