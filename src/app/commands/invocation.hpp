// One call of a front-end command as the desktop shell hands it over, and the channel it is
// answered on. Every call is answered exactly once: with JSON text, with raw bytes (only the byte
// commands, and only on success), or with an error text that rejects the call's promise.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/command_args.hpp"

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
// The error side is the error code text, unchanged; the shell sends it as a JSON string.
using CommandAnswer = std::expected<CommandSuccess, std::string>;

// What the bodies return.
using JsonResult = std::expected<JsonText, std::string>;
using BytesResult = std::expected<CommandBytes, std::string>;

// The call's answer channel. Move-only; the first answer consumes it. The sink runs on the thread
// that answers (the main thread for the synchronous commands, a worker for the others).
class Responder {
 public:
  using Sink = std::move_only_function<void(CommandAnswer)>;

  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  // A moved-from responder is empty, so it never answers.
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept {
    sink_ = std::exchange(other.sink_, nullptr);
    return *this;
  }

  // Answers the call. A second answer is a programmer error and is dropped.
  void answer(CommandAnswer answer);

  bool answered() const { return !sink_; }

 private:
  Sink sink_;
};

struct Invocation {
  std::string command;  // the name exactly as the front end wrote it
  base::InvokePayload payload;
  Responder responder;
};

}  // namespace wendle::app
