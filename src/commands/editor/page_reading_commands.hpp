// The commands that read what the sidecar knows about a session's pages: one page model, a batch
// of them, a text search over some pages, and the properties of one text unit. None changes the
// document or needs a login; each answers the route's JSON value as it came.
//
// Every value that goes into a route path is checked before the sidecar is started. Blocks: task
// commands, worker threads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The model of one page (0-based). Errors: "editor_page_request_invalid" (a malformed session id),
// "editor_page_response_invalid", and those of the client and the router.
app::JsonResult editor_page(app::Application& app, app::EditorSidecarState& state,
                            std::string session_id, std::uint64_t page);

// The models of 1 to 32 pages, in the order asked (repeats kept). Errors:
// "editor_pages_request_invalid", "editor_pages_response_invalid", "editor_pages_failed".
app::JsonResult editor_pages(app::Application& app, app::EditorSidecarState& state,
                             std::string session_id, std::vector<std::uint64_t> pages);

// A search of 1 to 8 pages for `query` (not blank, at most 200 characters, sent untrimmed) on
// `revision`, or on the revision the router picks when none is given. Errors:
// "editor_search_request_invalid", "editor_search_response_invalid", "editor_search_failed".
app::JsonResult editor_search(app::Application& app, app::EditorSidecarState& state,
                              std::string session_id, std::vector<std::uint64_t> pages,
                              std::string query, std::optional<std::string> revision);

// The properties of the unit `unit_id` on `page` at `revision`. Errors: "editor_properties_invalid"
// (a malformed session id; a unit id or revision that is empty, made only of dots, or holds
// another character than ASCII letters, digits, "-", ".", ":" and "_"),
// "editor_properties_response_invalid", "editor_properties_failed".
app::JsonResult editor_properties(app::Application& app, app::EditorSidecarState& state,
                                  std::string session_id, std::uint64_t page, std::string unit_id,
                                  std::string revision);

}  // namespace wendle::commands
