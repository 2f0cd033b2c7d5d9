// Running one piece of a command's work as a job of its own on the application's pool and waiting
// for it, so that a failure escaping it (a throw) ends only that job.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/worker_pool.hpp"
#include "editor/sidecar/one_shot_channel.hpp"

namespace wendle::app {

// Starts the job; its latch is set to the result, or to none when it ended without one: it threw,
// or no worker could be had to run it. Whatever `work` refers to must live until then.
template <class T>
std::shared_ptr<editor::sidecar::OneShot<T>> start_in_own_job(base::WorkerPool& pool,
                                                              std::move_only_function<T()> work) {
  auto outcome = std::make_shared<editor::sidecar::OneShot<T>>();
  editor::sidecar::OneShotSender<T> sender(outcome);
  // A job dropped unrun, or one that throws, gives up its sender, which answers "nothing".
  (void)pool.submit(
      [work = std::move(work), sender = std::move(sender)]() mutable { sender.send(work()); });
  return outcome;
}

// The job's result, as start_in_own_job sets it. Blocks until then.
template <class T>
std::optional<T> run_in_own_job(base::WorkerPool& pool, std::move_only_function<T()> work) {
  return start_in_own_job<T>(pool, std::move(work))->wait();
}

}  // namespace wendle::app
