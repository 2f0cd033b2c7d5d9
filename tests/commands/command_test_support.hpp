// Calling commands the way the shell does, with a responder that records how it was answered.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/application.hpp"
#include "app/dispatch/dispatch_command.hpp"
#include "base/json_text_reader.hpp"
#include "commands/command_table.hpp"

namespace wendle::app::testing {

struct AnswerRecord {
  std::mutex mutex;
  std::condition_variable answered;
  int answers = 0;
  std::optional<CommandAnswer> answer;
  std::thread::id thread;
  bool on_pool_thread = false;
  bool before_dispatch_returned = false;
};

struct CallResult {
  bool known = false;
  CommandAnswer answer;
  std::thread::id thread;
  bool on_pool_thread = false;
  bool before_dispatch_returned = false;
  int answers = 0;
};

inline base::InvokePayload json_payload(std::string_view text) {
  return {*base::parse_json_value(text)};
}
inline base::InvokePayload bytes_payload() { return {std::vector<std::uint8_t>{0x25, 0x50}}; }

// Hands one call to `dispatch` on this thread and waits (bounded) for its answer. `dispatch` takes
// the call and returns whether the command was known.
template <class Dispatch>
CallResult record_call(Application& app, std::string name, base::InvokePayload payload,
                       Dispatch dispatch) {
  auto record = std::make_shared<AnswerRecord>();
  auto dispatch_returned = std::make_shared<std::atomic<bool>>(false);
  Responder responder([&app, record, dispatch_returned](CommandAnswer answer) {
    std::lock_guard lock(record->mutex);
    ++record->answers;
    record->answer = std::move(answer);
    record->thread = std::this_thread::get_id();
    record->on_pool_thread = app.workers().on_pool_thread();
    record->before_dispatch_returned = !dispatch_returned->load();
    record->answered.notify_all();
  });
  CallResult result;
  result.known = dispatch(Invocation{std::move(name), std::move(payload), std::move(responder)});
  dispatch_returned->store(true);
  std::unique_lock lock(record->mutex);
  record->answered.wait_for(lock, std::chrono::seconds(10), [&] { return record->answers > 0; });
  if (record->answer)
    result.answer = *record->answer;
  else
    result.answer = base::fail("(no answer)");
  result.thread = record->thread;
  result.on_pool_thread = record->on_pool_thread;
  result.before_dispatch_returned = record->before_dispatch_returned;
  result.answers = record->answers;
  return result;
}

// Dispatches one call by name, as the shell does.
inline CallResult call_command(Application& app, std::string name, base::InvokePayload payload) {
  return record_call(app, std::move(name), std::move(payload), [&](Invocation call) {
    return dispatch_command_once(app, &commands::find_command, std::move(call));
  });
}

// Runs one call of a command that is not in the table, through the same path.
inline CallResult call_entry(Application& app, const CommandEntry& entry,
                             base::InvokePayload payload) {
  return record_call(app, std::string(entry.name), std::move(payload), [&](Invocation call) {
    dispatch_command_entry(app, entry, call);
    return true;
  });
}

// The answer as one text for comparisons: the JSON text, "bytes:<size>", or "error:<text>".
inline std::string answer_text(const CommandAnswer& answer) {
  if (!answer) return "error:" + answer.error().code;
  if (const auto* json = std::get_if<JsonText>(&*answer)) return json->text;
  return "bytes:" + std::to_string(std::get<CommandBytes>(*answer).size());
}

}  // namespace wendle::app::testing
