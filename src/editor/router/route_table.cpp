/*
 * Decides who serves a request by walking constant tables from the top and taking the first row
 * whose method and pattern both fit. The top table is matched against the whole path, the session
 * table against what follows the session id. A lookup yields just the row's target: the text
 * matched by a "{name}" segment is not captured, so handlers pick it up again by position.
 * Patterns are built at compile time, so one with more than six segments stops the build instead
 * of failing at run time.
 */
#include "editor/router/route_table.hpp"

#include <algorithm>

namespace wendle::editor::router {
namespace {

using Top = RouteRow<TopRoute>;
using Session = RouteRow<SessionModule>;
using enum SessionModule;

// Order matters for the two icon rows, which share method and segment count: with "icons/{name}"
// first, a search would be served as an icon. The "fonts" and "fonts/{id}/bytes" rows cannot
// collide, having three and five segments.
constexpr std::array kTopRows = {
    Top{"POST", "v1/shutdown", TopRoute::shutdown},
    Top{"POST", "v1/editor/sessions", TopRoute::open_session},
    Top{"POST", "v1/editor/sessions/blank", TopRoute::create_blank_session},
    Top{"GET", "v1/health", TopRoute::health},
    Top{"GET", "v1/editor/fonts", TopRoute::fonts},
    Top{"GET", "v1/editor/system-fonts", TopRoute::system_fonts},
    Top{"GET", "v1/editor/icons/search", TopRoute::icon_search},
    Top{"GET", "v1/editor/icons/{name}", TopRoute::icon},
    Top{"GET", "v1/editor/fonts/{id}/bytes", TopRoute::font_bytes},
    Top{"GET", "v1/editor/images/{id}/bytes", TopRoute::image_bytes},
    Top{"GET", "v1/editor/images/{id}/info", TopRoute::image_info},
};

// The owner does not follow from the first segment: "pages/..." is split among page, reading and
// resource, and "watermarks/..." between two modules. "pages/bookmarks" and "pages/{page}" are the
// one pair here that can match the same request, so their order must stay. The pattern "" fits a
// path that ends at the session id, but ".../s1/" has one empty segment left and fits no row. A
// "{name}" segment does accept empty text, so GET "pages/" goes to reading. The agent router keeps
// a table of its own, so an agent route has to be entered in both.
constexpr std::array kSessionRows = {
    Session{"POST", "agent/chat", agent},
    Session{"POST", "agent/analysis", agent},
    Session{"POST", "agent/sessions", agent},
    Session{"POST", "agent/memory", agent},
    Session{"POST", "agent/runs/{runId}/cancel", agent},
    Session{"POST", "agent/extract/{outputId}/cancel", agent},
    Session{"POST", "agent/extract/{outputId}/confirm", agent},
    Session{"POST", "agent/extract/{outputId}/export-result", agent},
    Session{"GET", "agent/sessions", agent},
    Session{"GET", "agent/current", agent},
    Session{"GET", "agent/memory", agent},
    Session{"GET", "agent/sessions/{conversationId}", agent},
    Session{"GET", "agent/runs/{runId}", agent},
    Session{"GET", "agent/outputs/{outputId}", agent},
    Session{"GET", "agent/extract/{outputId}/status", agent},
    Session{"GET", "agent/extract/{outputId}/preview/{pageNumber}", agent},
    Session{"DELETE", "agent/sessions/{conversationId}", agent},

    Session{"POST", "watermarks/keeps", watermark},
    Session{"POST", "watermarks/cancel", watermark},
    Session{"POST", "watermarks/result", watermark},
    Session{"POST", "watermarks/remove", watermark},
    Session{"POST", "watermarks/commit", watermark},
    Session{"POST", "watermarks/analyze", watermark},
    Session{"POST", "watermarks/seed-prepare", watermark},
    Session{"POST", "watermarks/seed-confirm", watermark},
    Session{"POST", "watermarks/find-similar", watermark},
    Session{"POST", "watermarks/similar-result", watermark},
    Session{"POST", "watermarks/discard-removal", watermark},
    Session{"POST", "watermarks/prepare-removal", watermark},
    Session{"POST", "watermarks/selection-confirm", watermark},
    Session{"POST", "watermark-addition/{action}", watermark},

    Session{"POST", "watermarks/ai-prepare", watermark_ai},
    Session{"POST", "watermarks/ai-inspect", watermark_ai},
    Session{"POST", "watermarks/ai-begin", watermark_ai},
    Session{"POST", "watermarks/ai-accept", watermark_ai},
    Session{"POST", "watermarks/ai-fail", watermark_ai},

    Session{"POST", "conversions", conversion},
    Session{"POST", "conversion-styles", conversion},
    Session{"POST", "conversions/{taskId}/confirm", conversion},
    Session{"POST", "conversions/{taskId}/cancel", conversion},
    Session{"POST", "conversions/{taskId}/export-result", conversion},
    Session{"GET", "conversions/{taskId}/status", conversion},

    Session{"POST", "pages/preview", page},
    Session{"POST", "pages/commit", page},
    Session{"POST", "pages/output", page},
    Session{"POST", "pages/history", page},
    Session{"POST", "pages/merge/import", page},
    Session{"POST", "pages/merge/remove", page},
    Session{"POST", "pages/merge/output", page},
    Session{"GET", "pages/bookmarks", page},

    Session{"POST", "drag-layers", layer},
    Session{"POST", "optional-content/preview", layer},
    Session{"POST", "optional-content/view", layer},
    Session{"GET", "optional-content", layer},

    Session{"POST", "text/preflight", editing},
    Session{"POST", "text/preview", editing},
    Session{"POST", "text/commit", editing},
    Session{"POST", "text/source-check", editing},
    Session{"POST", "delete/preview", editing},
    Session{"POST", "sources/delete/prepare", editing},
    Session{"POST", "sources/delete/commit", editing},
    Session{"POST", "sources/unicode/inspect", editing},
    Session{"POST", "sources/unicode/preview", editing},
    Session{"POST", "sources/unicode/commit", editing},

    Session{"POST", "search", reading},
    Session{"POST", "pages/batch", reading},
    Session{"GET", "pages/{page}", reading},
    Session{"GET", "pages/{page}/sources", reading},
    Session{"GET", "pages/{page}/sources/{sourceId}", reading},
    Session{"GET", "pages/{page}/properties/{unitId}", reading},

    Session{"GET", "", resource},
    Session{"GET", "pdf", resource},
    Session{"GET", "optional-content/pdf", resource},
    Session{"GET", "pages/merge/thumbnail", resource},
    Session{"GET", "images/{elementId}/asset", resource},
    Session{"GET", "previews/{previewId}/pdf", resource},
    Session{"GET", "page-outputs/{outputId}/pdf", resource},
    Session{"POST", "annotations/view", resource},

    Session{"POST", "annotations", annotation},
    Session{"POST", "stamps", annotation},
};

// N and Target are deduced from the array, so one search serves both tables. The target is
// returned by value, and no match is an empty optional, not an error.
template <class Target, std::size_t N>
std::optional<Target> first_match(const std::array<RouteRow<Target>, N>& rows,
                                  std::string_view method,
                                  std::span<const std::string_view> segments) {
  auto row = std::ranges::find_if(rows, [&](const RouteRow<Target>& candidate) {
    // The pattern compares segment counts before it reads an element, so a path of any length,
    // even an empty one, can be passed.
    return candidate.method == method && candidate.pattern.matches(segments);
  });
  if (row == rows.end()) return std::nullopt;
  return row->target;
}

}  // namespace

// Expects all segments of the path, "v1" included, since the rows are written that way.
std::optional<TopRoute> find_top_route(std::string_view method,
                                       std::span<const std::string_view> segments) {
  return first_match(kTopRows, method, segments);
}

std::optional<SessionPath> find_session_path(std::span<const std::string_view> segments) {
  // The size test comes first because the indexing after it relies on it. "v1/editor/sessions" has
  // three segments and is no session path; "v1/editor/sessions/" has four, the last being an empty
  // id.
  if (segments.size() < 4 || segments[0] != "v1" || segments[1] != "editor" ||
      segments[2] != "sessions")
    return std::nullopt;
  // With exactly four segments subspan(4) is a valid empty span, which the "" row matches. The
  // rest points into the caller's segment array, so that array must outlive the result.
  return SessionPath{segments[3], segments.subspan(4)};
}

// Expects the segments after the session id, as SessionPath::rest holds them; a whole path would
// match no row.
std::optional<SessionModule> find_session_module(std::string_view method,
                                                 std::span<const std::string_view> rest) {
  return first_match(kSessionRows, method, rest);
}

// The span refers to a constant with static storage, so it stays valid for the whole run.
std::span<const RouteRow<TopRoute>> top_route_rows() { return kTopRows; }

std::span<const RouteRow<SessionModule>> session_route_rows() { return kSessionRows; }

}  // namespace wendle::editor::router
