// What a command hands to the router, and what it gets back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// One internal request. Everything is borrowed from the caller, who keeps it until the answer
// is back (route_sidecar_request blocks until then).
struct SidecarRouteRequest {
  // The client of the sidecar instance the command saw.
  const sidecar::SidecarClient& client;
  // "GET", "POST" or "DELETE", compared exactly.
  std::string_view method;
  // "/v1/...", optionally followed by "?" and a form-encoded query; built with
  // session_route_path wherever a front-end value goes into it.
  std::string_view path;
  // The JSON body as the command built it, read where it is (never written out and read back);
  // none is taken as an empty object.
  const base::JsonValue* body = nullptr;
  // "bytes=START-" or "bytes=START-END" for the byte routes; none is the whole resource.
  std::optional<std::string_view> range;
  // The time-out of each sidecar call made for the request (a few calls have their own).
  std::chrono::nanoseconds deadline{};
};

// A JSON route's reply: compact JSON text, object members in ascending byte order of their names.
struct JsonReply {
  std::string text;
  friend bool operator==(const JsonReply&, const JsonReply&) = default;
};

// A byte route's reply: the resource's bytes as the sidecar sent them.
using ByteReply = std::vector<std::uint8_t>;

using RouteReply = std::variant<JsonReply, ByteReply>;

// What the top router and every module router answer: the reply, or one error code.
using RouteAnswer = base::Result<RouteReply>;

}  // namespace wendle::editor::router
