// The two router steps most route tests take against the real stand-in: open a document as a
// session, then send requests to that session's routes.
#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "editor/router/route_request.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/route_body.hpp"

namespace wendle::editor::router::route_steps {

// Opens the PDF at `pdf` through POST "/v1/editor/sessions".
inline RouteAnswer open_session_route(const sidecar::SidecarClient& client,
                                      const std::filesystem::path& pdf) {
  const nlohmann::json body{{"pdfPath", pdf.string()}};
  return route_sidecar_request({.client = client,
                                .method = "POST",
                                .path = "/v1/editor/sessions",
                                .body = &body,
                                .deadline = std::chrono::seconds(10)});
}

// Sends `verb` to "/v1/editor/sessions/<session>/<rest>" (the session itself when `rest` is
// empty).
inline RouteAnswer session_route(const sidecar::SidecarClient& client, std::string_view session,
                                 std::string_view verb, std::string_view rest,
                                 std::optional<std::string_view> body = std::nullopt,
                                 std::optional<std::string_view> range = std::nullopt) {
  std::string path = "/v1/editor/sessions/" + std::string(session);
  if (!rest.empty()) path += "/" + std::string(rest);
  const auto value = route_body(body);
  return route_sidecar_request({.client = client,
                                .method = verb,
                                .path = path,
                                .body = body_of(value),
                                .range = range,
                                .deadline = std::chrono::seconds(10)});
}

}  // namespace wendle::editor::router::route_steps
