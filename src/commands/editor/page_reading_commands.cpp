/*
 * Turns the arguments of four read commands into one router request each and returns the JSON
 * answer. Three of the commands move their arguments, with the sidecar access borrowed beforehand,
 * into a closure for run_task_body; the closure calls a helper that checks the values, builds the
 * path and sends the request. The single-page command does the same work directly, without a
 * closure. A failed check returns at once, so route_to_sidecar is reached only with a path that
 * was built.
 */
#include "commands/editor/page_reading_commands.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "app/application.hpp"
#include "base/utf8.hpp"
#include "commands/command_frame.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::commands {
namespace {

// The Request and Properties codes answer arguments refused here, the Response codes are handed to
// json_reply, and the Failed codes go to run_task_body. The single-page command has no Failed code
// because it doesn't go through run_task_body.
constexpr std::string_view kPageRequestInvalid = "editor_page_request_invalid";
constexpr std::string_view kPageResponseInvalid = "editor_page_response_invalid";
constexpr std::string_view kPagesRequestInvalid = "editor_pages_request_invalid";
constexpr std::string_view kPagesResponseInvalid = "editor_pages_response_invalid";
constexpr std::string_view kPagesFailed = "editor_pages_failed";
constexpr std::string_view kSearchRequestInvalid = "editor_search_request_invalid";
constexpr std::string_view kSearchResponseInvalid = "editor_search_response_invalid";
constexpr std::string_view kSearchFailed = "editor_search_failed";
constexpr std::string_view kPropertiesInvalid = "editor_properties_invalid";
constexpr std::string_view kPropertiesResponseInvalid = "editor_properties_response_invalid";
constexpr std::string_view kPropertiesFailed = "editor_properties_failed";

// A caller with more pages makes several calls, so that no single read holds the sidecar long.
constexpr std::size_t kMaxBatchPages = 32;
constexpr std::size_t kMaxSearchPages = 8;
constexpr std::size_t kMaxQueryCharacters = 200;

// Counts entries, not distinct pages: page 0 asked for 32 times fills a batch, and a 33rd entry is
// refused even if it repeats a page. An empty list is refused too.
bool has_page_count_in(const std::vector<std::uint64_t>& pages, std::size_t most) {
  return !pages.empty() && pages.size() <= most;
}

// Steps from one decoded character to the next, so 200 two-byte letters count as 200 and not as
// 400. The loop needs decode_utf8 to report a length of at least 1 at every position, malformed
// bytes included; a 0 would keep it from ending.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += base::decode_utf8(text, at).length) ++count;
  return count;
}

// Plain range comparisons keep the locale out of the decision. Bytes from 0x80 up, which are
// negative where char is signed, simply fail them, whereas std::isalnum has undefined behaviour
// for negative values other than EOF.
bool is_property_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == ':' || c == '_';
}

// Unit ids and revisions may hold "." and ":", but one made only of dots would be folded away by
// the router's reading of the path, reaching another route than the one meant.
bool is_property_id(std::string_view id) {
  // For example "v1.2:3" and "a..b" pass, while ".." holds only permitted characters and is still
  // turned down by the last test.
  return !id.empty() && std::ranges::all_of(id, is_property_id_char) &&
         !std::ranges::all_of(id, [](char c) { return c == '.'; });
}

base::JsonValue pages_body(const std::vector<std::uint64_t>& pages) {
  return base::JsonValue{{"pages", pages}};
}

// The body has the same three keys whether or not a revision was given: a missing one is written
// as an explicit null, not left out.
base::JsonValue search_body(const std::vector<std::uint64_t>& pages, std::string_view query,
                            const std::optional<std::string>& revision) {
  return base::JsonValue{{"pages", pages}, {"query", query}, {"revision", json_or_null(revision)}};
}

// The query travels in the body, so only its size is bounded; blank queries would match
// everywhere.
bool is_search_query(std::string_view query) {
  // Blankness is judged on the trimmed text but the length on the query as given, because that is
  // what gets sent: 198 letters with three spaces around them count as 201 and are refused.
  return !base::trim_unicode_whitespace(query).empty() &&
         character_count(query) <= kMaxQueryCharacters;
}

// Takes the path as a Result so that callers can pass on what session_route_path returned without
// testing it; a failed one becomes `request_invalid` and its own error is dropped. The request
// points to `body` instead of holding it, so the value must live until the exchange is over, which
// the temporaries the callers pass do.
app::JsonResult post_json(const SidecarAccess& sidecar, const base::Result<std::string>& path,
                          const base::JsonValue& body, std::string_view request_invalid,
                          std::string_view response_invalid) {
  if (!path) return base::fail(request_invalid);
  return json_reply(
      route_to_sidecar(sidecar,
                       {.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      response_invalid);
}

app::JsonResult pages_sidecar_call(const SidecarAccess& sidecar, std::string_view session_id,
                                   const std::vector<std::uint64_t>& pages) {
  if (auto checked = check_route_id(session_id, kPagesRequestInvalid); !checked) {
    return base::fail(std::move(checked.error()));
  }
  if (!has_page_count_in(pages, kMaxBatchPages)) return base::fail(kPagesRequestInvalid);
  return post_json(sidecar, editor::router::session_route_path(session_id, {"pages", "batch"}),
                   pages_body(pages), kPagesRequestInvalid, kPagesResponseInvalid);
}

// The session id, the page count and the query are refused with one and the same code, so a caller
// learns that the request is bad but not which part of it.
app::JsonResult search_sidecar_call(const SidecarAccess& sidecar, std::string_view session_id,
                                    const std::vector<std::uint64_t>& pages, std::string_view query,
                                    const std::optional<std::string>& revision) {
  if (auto checked = check_route_id(session_id, kSearchRequestInvalid); !checked) {
    return base::fail(std::move(checked.error()));
  }
  if (!has_page_count_in(pages, kMaxSearchPages)) return base::fail(kSearchRequestInvalid);
  if (!is_search_query(query)) return base::fail(kSearchRequestInvalid);
  return post_json(sidecar, editor::router::session_route_path(session_id, {"search"}),
                   search_body(pages, query, revision), kSearchRequestInvalid,
                   kSearchResponseInvalid);
}

app::JsonResult properties_sidecar_call(const SidecarAccess& sidecar, std::string_view session_id,
                                        std::uint64_t page, std::string_view unit_id,
                                        std::string_view revision) {
  // Tested here because these two follow a looser rule than the session id. That id is left to
  // session_route_path, whose refusal ends in the same code a few lines down.
  if (!is_property_id(unit_id) || !is_property_id(revision)) {
    return base::fail(kPropertiesInvalid);
  }
  // Session ids are the sidecar's own, so they keep to the stricter rule of every route path.
  const std::string page_text = std::to_string(page);
  // Page 3 and unit "u:1" become the segments "pages", "3", "properties" and "u:1"; the revision
  // goes into the query.
  auto path = editor::router::session_route_path(
      session_id, {"pages", page_text, "properties", unit_id}, {{"revision", revision}});
  if (!path) return base::fail(kPropertiesInvalid);
  return json_reply(
      route_to_sidecar(sidecar, {.method = "GET", .path = *path, .deadline = kGetDeadline}),
      kPropertiesResponseInvalid);
}

}  // namespace

app::JsonResult editor_page(app::Application& app, app::EditorSidecarState& state,
                            std::string session_id, std::uint64_t page) {
  const std::string page_text = std::to_string(page);
  auto path = editor::router::session_route_path(session_id, {"pages", page_text});
  // Returning here, before borrow_sidecar is called, keeps a malformed session id away from the
  // sidecar.
  if (!path) return base::fail(kPageRequestInvalid);
  return json_reply(route_to_sidecar(borrow_sidecar(app, state),
                                     {.method = "GET", .path = *path, .deadline = kGetDeadline}),
                    kPageResponseInvalid);
}

app::JsonResult editor_pages(app::Application& app, app::EditorSidecarState& state,
                             std::string session_id, std::vector<std::uint64_t> pages) {
  // The closure owns the id and the page list, so they last as long as the body that reads them.
  // borrow_sidecar is evaluated while the closure is being made, before run_task_body is entered.
  return run_task_body(
      app, kPagesFailed,
      [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       pages = std::move(pages)] { return pages_sidecar_call(sidecar, session_id, pages); });
}

app::JsonResult editor_search(app::Application& app, app::EditorSidecarState& state,
                              std::string session_id, std::vector<std::uint64_t> pages,
                              std::string query, std::optional<std::string> revision) {
  // Once the closure exists the parameters have been moved from, so the body must work on the
  // captures alone. The helper gets references and views into those captures and must not keep
  // them after it returns.
  return run_task_body(
      app, kSearchFailed,
      [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       pages = std::move(pages), query = std::move(query), revision = std::move(revision)] {
        return search_sidecar_call(sidecar, session_id, pages, query, revision);
      });
}

app::JsonResult editor_properties(app::Application& app, app::EditorSidecarState& state,
                                  std::string session_id, std::uint64_t page, std::string unit_id,
                                  std::string revision) {
  return run_task_body(app, kPropertiesFailed,
                       [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                        page, unit_id = std::move(unit_id), revision = std::move(revision)] {
                         return properties_sidecar_call(sidecar, session_id, page, unit_id,
                                                        revision);
                       });
}

}  // namespace wendle::commands
