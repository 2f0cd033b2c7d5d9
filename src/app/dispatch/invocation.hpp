// One call of a front-end command as the desktop shell hands it over, and the channel it is
// answered on. Every call is answered exactly once: with JSON text, with raw bytes (only the byte
// commands, and only on success), or with an error code that rejects the call's promise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/command_args.hpp"
#include "base/result.hpp"

namespace wendle::app {

// A JSON answer as compact text. Records are written in their declaration order, which a value
// tree (keys sorted) would not keep.
struct JsonText {
  std::string text;
  friend bool operator==(const JsonText&, const JsonText&) = default;
};

inline JsonText json_null() { return JsonText{"null"}; }

using CommandBytes = std::vector<std::uint8_t>;
using CommandSuccess = std::variant<JsonText, CommandBytes>;
// On failure the shell sends the error's code, unchanged, as a JSON string; the detail stays here.
using CommandAnswer = base::Result<CommandSuccess>;

// What the bodies return.
using JsonResult = base::Result<JsonText>;
using BytesResult = base::Result<CommandBytes>;

// The call's answer channel. Move-only; the first answer consumes it. The sink runs on the thread
// that answers (the main thread for the synchronous commands, a worker for the others).
//
// No call is left unanswered: a responder that ends, or is overwritten, while it still holds its
// call answers it with kCommandFailed first, so that a body that loses its responder (by throwing
// or by mistake) cannot leave the front end's promise waiting for ever.
class Responder {
 public:
  using Sink = std::move_only_function<void(CommandAnswer)>;

  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  // A moved-from responder is empty, so it never answers.
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // Answers the call. A second answer is a programmer error and is dropped.
  void answer(CommandAnswer answer);

  bool answered() const { return !sink_; }

 private:
  // Answers kCommandFailed if the call is still open. Never throws.
  void fail_if_open() noexcept;

  Sink sink_;
};

struct Invocation {
  std::string command;  // the name exactly as the front end wrote it
  base::InvokePayload payload;
  Responder responder;
};

}  // namespace wendle::app
