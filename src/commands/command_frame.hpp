// What the editor command bodies share: the id check before a value goes into a route path, one
// internal request to the sidecar through the router, the reading of its reply (as one JSON value
// kept as it came, or as a typed record), and the task form, which runs a body as a job of its own
// and answers a fixed code when that job ends without a result.
//
// Errors of ensure_sidecar_client, of the router and of task bodies pass through unchanged; the
// frame never wraps one code in another. Everything here blocks: worker threads only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "base/json_record.hpp"
#include "base/result.hpp"
#include "commands/command_results.hpp"
#include "editor/router/record_reply.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// Unless a command names its own: a POST may make the sidecar read or write a whole document.
inline constexpr std::chrono::seconds kPostDeadline{120};
inline constexpr std::chrono::seconds kGetDeadline{15};

// `code` unless `id` is 1 to 128 ASCII letters, digits, "-" and "_": the only ids that may enter a
// route path or a file name.
[[nodiscard]] base::Result<> check_route_id(std::string_view id, std::string_view code);

// One internal request; the path is built with session_route_path wherever a front-end value goes
// into it.
struct RouteCall {
  std::string_view method;
  std::string_view path;
  const base::JsonValue* body = nullptr;                 // the JSON body of POST routes
  std::optional<std::string_view> range = std::nullopt;  // "bytes=START-END"
  std::chrono::nanoseconds deadline{};
};

// The sidecar as a body borrows it: the managed state the command table hands the body, and how
// this program starts a sidecar when none runs yet. Lives no longer than the body.
struct SidecarAccess {
  editor::sidecar::SidecarManagerState& state;
  editor::sidecar::SidecarStartSetup setup;
};

[[nodiscard]] SidecarAccess borrow_sidecar(Application& app, app::EditorSidecarState& state);

// The client of the current sidecar, starting and connecting one on first need; the codes of
// editor::sidecar::ensure_sidecar_client.
[[nodiscard]] base::Result<editor::sidecar::SidecarClient> sidecar_client(
    const SidecarAccess& sidecar);

// Sends `call` with the client of the current sidecar.
[[nodiscard]] editor::router::RouteAnswer send_route(const editor::sidecar::SidecarClient& client,
                                                     const RouteCall& call);

// sidecar_client, then send_route.
[[nodiscard]] editor::router::RouteAnswer route_to_sidecar(const SidecarAccess& sidecar,
                                                           const RouteCall& call);

// The reply as the command's JSON result, kept as it came: the router's JSON replies are always
// one JSON value nested at most 128 levels. A byte reply is `response_invalid`.
[[nodiscard]] JsonResult json_reply(editor::router::RouteAnswer answer,
                                    std::string_view response_invalid);

// The reply's bytes as a byte command answers them; a JSON reply is `response_invalid`.
[[nodiscard]] BytesResult bytes_reply(editor::router::RouteAnswer answer,
                                      std::string_view response_invalid);

// The reply as it came, as bytes (a JSON route's text as bytes).
[[nodiscard]] std::vector<std::uint8_t> reply_bytes(editor::router::RouteReply reply);

// A body member that may be absent: its value, or null.
template <class T>
base::JsonValue json_or_null(const std::optional<T>& value) {
  return value ? base::JsonValue(*value) : base::JsonValue();
}

// A typed reply is read with editor::router::record_reply (one rule for every record), a reply
// the body looks into itself with editor::router::value_reply.
using editor::router::record_reply;
using editor::router::value_reply;

// A record as the command's JSON result.
template <base::JsonRecordType Record>
JsonText record_json(const Record& record) {
  return JsonText{base::encode_to_text(record)};
}

// The task form: runs `body` as a job of its own on the application's pool and waits for it. A
// body that throws, or a job the pool could not run, answers `failed_code`; the pool and the next
// call are unaffected.
[[nodiscard]] JsonResult run_task_body(Application& app, std::string_view failed_code,
                                       std::move_only_function<JsonResult()> body);
// The same for a body that answers bytes.
[[nodiscard]] BytesResult run_bytes_task_body(Application& app, std::string_view failed_code,
                                              std::move_only_function<BytesResult()> body);

}  // namespace wendle::commands
