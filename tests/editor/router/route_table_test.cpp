// Which handler a method and path reach: the top router's rows, the session paths and the module
// router owning each rest of a session path.
#include "editor/router/route_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/router/route_url.hpp"

namespace wendle::editor::router {
namespace {

// The labels exist only in this test and must match the handler column of the case table below
// word for word. The switch has no default, so a compiler that warns about unhandled enumerators
// can point at a TopRoute added without a label.
std::string top_name(TopRoute route) {
  switch (route) {
    case TopRoute::shutdown:
      return "shutdown";
    case TopRoute::open_session:
      return "open session";
    case TopRoute::create_blank_session:
      return "blank session";
    case TopRoute::health:
      return "health";
    case TopRoute::fonts:
      return "fonts";
    case TopRoute::system_fonts:
      return "system fonts";
    case TopRoute::icon_search:
      return "icon search";
    case TopRoute::icon:
      return "icon";
    case TopRoute::font_bytes:
      return "font bytes";
    case TopRoute::image_bytes:
      return "image bytes";
    case TopRoute::image_info:
      return "image info";
  }
  // Reached only by a value that none of the cases names. No row expects "?", so such a route
  // fails its comparison instead of passing as some other handler.
  return "?";
}

// Labels for the second half of a session answer. The watermark and watermark_ai modules need
// different texts, since the rows for watermarks/analyze and watermarks/ai-begin differ in nothing
// else but their paths.
std::string module_name(SessionModule module) {
  switch (module) {
    case SessionModule::agent:
      return "agent";
    case SessionModule::watermark:
      return "watermark";
    case SessionModule::watermark_ai:
      return "watermark ai";
    case SessionModule::conversion:
      return "conversion";
    case SessionModule::page:
      return "page";
    case SessionModule::layer:
      return "layer";
    case SessionModule::editing:
      return "editing";
    case SessionModule::reading:
      return "reading";
    case SessionModule::resource:
      return "resource";
    case SessionModule::annotation:
      return "annotation";
  }
  return "?";
}

// What the router would do with the request, as the URL parser and the tables decide it.
std::string route_of(std::string_view method, std::string_view path) {
  // The parsed address stays in a local until the return, because the segments are views into it
  // and the session segment is read from them last.
  auto url = parse_route_url(path);
  // A refused path answers with its error code, so a row can expect it like a handler:
  // "editor/sessions/s1/pdf" lacks the leading slash and gives "sidecar_request_invalid".
  if (!url) return url.error().code;
  const auto segments = split_path_segments(url->path);
  // The top rows are asked before the session paths. POST /v1/editor/sessions/blank therefore
  // creates a blank session, while GET on the same path matches no top row and goes on as a
  // session whose id is "blank".
  if (auto top = find_top_route(method, segments)) return top_name(*top);
  // This lookup takes no method, so a wrong method on a session path still yields the session and
  // fails only in the module lookup. That is why PUT on pages/0 reads "session 's1' not found" and
  // GET on /v1/editor/sessions, which has no session segment, reads plain "not found".
  auto session = find_session_path(segments);
  if (!session) return "not found";
  auto module = find_session_module(method, session->rest);
  // The session segment is printed as it stands in the path, so "s%2F1" shows that its escaped
  // slash is neither decoded nor taken as a separator.
  return "session '" + std::string{session->session_segment} + "' " +
         (module ? module_name(*module) : "not found");
}

TEST(RouteTable, MethodsAndPathsReachTheirHandlers) {
  struct Case {
    std::string_view method;
    std::string_view path;
    std::string handler;
  };
  // A trailing slash adds an empty last segment. It spoils /v1/health/ and text/commit/, but fills
  // the id's place in pages/3/properties/, which then reaches the reading module although the same
  // path without the slash does not. Methods are compared exactly, so "get" finds nothing. In
  // pages/x/../3/sources/a%20b the parser drops "x/..", and pages/3/sources/a%20b is what gets
  // looked up.
  const Case cases[] = {
      {"GET", "/v1/health", "health"},
      {"GET", "//v1/health", "health"},
      {"GET", "/v1/health?x=1#top", "health"},
      {"GET", "/v1/health/", "not found"},
      {"get", "/v1/health", "not found"},
      {"POST", "/v1/health", "not found"},
      {"GET", "/v1/shutdown", "not found"},
      {"POST", "/v1/shutdown", "shutdown"},
      {"POST", "/v1/editor/sessions", "open session"},
      {"GET", "/v1/editor/sessions", "not found"},
      {"POST", "/v1/editor/sessions/blank", "blank session"},
      {"GET", "/v1/editor/sessions/blank", "session 'blank' resource"},
      {"GET", "/v1/editor/sessions/", "session '' resource"},
      {"GET", "/v1/editor/fonts", "fonts"},
      {"GET", "/v1/editor/system-fonts", "system fonts"},
      {"GET", "/v1/editor/icons/search", "icon search"},
      {"GET", "/v1/editor/icons/mdi%3ahome", "icon"},
      {"GET", "/v1/editor/fonts/font-local-1/bytes", "font bytes"},
      {"GET", "/v1/editor/images/image-local-1/bytes", "image bytes"},
      {"GET", "/v1/editor/images/image-local-1/info", "image info"},
      {"GET", "/v1/editor/images/image-local-1", "not found"},
      {"GET", "/v1/editor/sessions/s1/pages/0", "session 's1' reading"},
      {"PUT", "/v1/editor/sessions/s1/pages/0", "session 's1' not found"},
      {"GET", "/v1/editor/sessions/s1/pages/bookmarks", "session 's1' page"},
      {"GET", "/v1/editor/sessions/s1/pages/bookmarks/sources", "session 's1' reading"},
      {"GET", "/v1/editor/sessions/s1/pages/x/../3/sources/a%20b", "session 's1' reading"},
      {"GET", "/v1/editor/sessions/s1/pages/3/properties/", "session 's1' reading"},
      {"GET", "/v1/editor/sessions/s1/pages/3/properties", "session 's1' not found"},
      {"POST", "/v1/editor/sessions/s1/search", "session 's1' reading"},
      {"GET", "/v1/editor/sessions/s1/search", "session 's1' not found"},
      {"POST", "/v1/editor/sessions/s1/watermark-addition/anything", "session 's1' watermark"},
      {"POST", "/v1/editor/sessions/s1/watermarks/analyze", "session 's1' watermark"},
      {"POST", "/v1/editor/sessions/s1/watermarks/ai-begin", "session 's1' watermark ai"},
      {"POST", "/v1/editor/sessions/s1/watermarks/erase", "session 's1' not found"},
      {"DELETE", "/v1/editor/sessions/s1/agent/sessions/c1", "session 's1' agent"},
      {"GET", "/v1/editor/sessions/s1/agent/extract/o1/preview/3", "session 's1' agent"},
      {"GET", "/v1/editor/sessions/s1/conversions/t1/status", "session 's1' conversion"},
      {"GET", "/v1/editor/sessions/s1/optional-content", "session 's1' layer"},
      {"GET", "/v1/editor/sessions/s1/optional-content/pdf", "session 's1' resource"},
      {"POST", "/v1/editor/sessions/s1/annotations/view", "session 's1' resource"},
      {"POST", "/v1/editor/sessions/s1/annotations", "session 's1' annotation"},
      {"POST", "/v1/editor/sessions/s1/sources/unicode/commit", "session 's1' editing"},
      {"POST", "/v1/editor/sessions/s1/text/commit/", "session 's1' not found"},
      {"GET", "/v1/editor/sessions/s%2F1/pdf", "session 's%2F1' resource"},
      {"GET", "editor/sessions/s1/pdf", "sidecar_request_invalid"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(route_of(c.method, c.path), c.handler) << c.method << " " << c.path;
}

// Tells whether some path could match both patterns: they need equally many segments, and at each
// position either equal texts or at least one placeholder. For pages/bookmarks and pages/{page}
// the first texts are equal and {page} takes the second, so they overlap.
bool overlap(const RoutePattern& a, const RoutePattern& b) {
  if (a.segments().size() != b.segments().size()) return false;
  for (std::size_t i = 0; i < a.segments().size(); ++i) {
    const auto x = a.segments()[i];
    const auto y = b.segments()[i];
    // One position with two different fixed texts is enough to rule out a common path, whatever
    // the other positions hold.
    if (!RoutePattern::is_any_segment(x) && !RoutePattern::is_any_segment(y) && x != y)
      return false;
  }
  return true;
}

// Only GET pages/bookmarks may also match another row (the reading router's pages/{page}), and it
// comes first, so that the table's order decides nothing else.
TEST(RouteTable, SessionPatternsAreDisjointButForPagesBookmarks) {
  const auto rows = session_route_rows();
  std::vector<std::string> overlapping;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Starting at i + 1 visits each pair once and keeps a row from being compared with itself. The
    // earlier row also comes first in the text, which is how the expected string proves the order
    // of the two rows.
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      // Rows with different methods never compete for a request, so their patterns may overlap
      // freely.
      if (rows[i].method != rows[j].method || !overlap(rows[i].pattern, rows[j].pattern)) continue;
      std::string pair{rows[i].method};
      for (const auto& row : {rows[i], rows[j]}) {
        pair += " ";
        // Each segment is followed by a slash, the last one included, hence "pages/bookmarks/" in
        // the expected text.
        for (auto segment : row.pattern.segments()) pair.append(segment).append("/");
      }
      overlapping.push_back(pair);
    }
  }
  // The whole list is compared, so a new overlap, a row entered twice, a swapped order or the loss
  // of the one permitted pair all fail here.
  EXPECT_EQ(overlapping, std::vector<std::string>{"GET pages/bookmarks/ pages/{page}/"});
}

}  // namespace
}  // namespace wendle::editor::router
