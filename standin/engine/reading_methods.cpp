/*
 * Registers the six reading methods, each answering with an empty but well-formed reply. All go
 * through add_reading, which has check_pages test the snapshot and the page numbers before the
 * method's body fills the reply. The bodies cannot fail and use nothing but the request, so the
 * session store matters only to the check. Each reply repeats the artifact revision id of the
 * snapshot it was asked about.
 */
#include "standin/engine/reading_methods.hpp"

#include <span>

#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "standin/engine/error_status.hpp"
#include "standin/engine/snapshot_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The size every page model reports: an A4 page in points (the engine does not read page boxes).
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

// OK when the snapshot is kept and every page lies within it.
grpc::Status check_pages(const SessionStore& sessions, const v2::SnapshotRef& snapshot,
                         std::span<const std::uint32_t> pages) {
  // The snapshot is checked before the pages, so an unknown one is reported even when the page
  // number is wrong too.
  auto page_count = kept_snapshot_page_count(sessions, snapshot);
  if (!page_count) return page_count.error();
  // Pages count from 0: with a page count of 3, page 2 passes and page 3 is refused. The first bad
  // page ends the check, and an empty list passes on the snapshot alone.
  for (std::uint32_t page : pages) {
    if (page >= *page_count) {
      return refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page", "editor_page_out_of_range", {},
                     "page");
    }
  }
  return grpc::Status::OK;
}

// A page model with nothing on the page.
void fill_empty_page(v2::DtoEditorPagePayload& page) {
  // The three calls at the end add no elements; they are there for the effect of the mutable
  // accessors, which mark a message field as present even when it stays empty.
  page.set_width(kPageWidth);
  page.set_height(kPageHeight);
  page.set_rotation(0);
  page.mutable_observed_text_spans();
  page.mutable_editable_text_units();
  page.mutable_editable_images();
}

// Touching case_1 is what selects it. Without this call the choice would be left unset instead of
// holding its null case.
void set_null(v2::DtoIconifySearchResultNextOffsetChoice& choice) { choice.mutable_case_1(); }

// Registers a reading method whose request names a snapshot and the pages `pages_of` lists; the
// body runs only once the snapshot and pages passed.
template <class Request, class Reply, class PagesOf, class Body>
void add_reading(MethodTable& table, std::shared_ptr<const SessionStore> sessions,
                 const char* method, PagesOf pages_of, Body body) {
  // The store pointer, the page lister and the body are captured by value, since the handler is
  // called long after this function has returned.
  table.emplace(path_of<v2::ReadingService>(method),
                typed_method<Request, Reply>(
                    [sessions, pages_of, body](const Request& request, Reply& reply) {
                      // The listed pages are a temporary vector that lives until check_pages
                      // returns, which is as long as the span over it is used. On a refusal the
                      // reply is left untouched.
                      auto checked = check_pages(*sessions, request.snapshot(), pages_of(request));
                      if (!checked.ok()) return checked;
                      body(request, reply);
                      return grpc::Status::OK;
                    }));
}

// Wraps the single page number in a list, so that requests for one page and for several share the
// same check.
template <class Request>
std::vector<std::uint32_t> one_page(const Request& request) {
  return {request.page()};
}

// Copies the repeated field in request order and keeps duplicates.
template <class Request>
std::vector<std::uint32_t> listed_pages(const Request& request) {
  return {request.pages().begin(), request.pages().end()};
}

}  // namespace

// A method added here must name a page lister that fits its request, one_page or listed_pages,
// because that choice decides which page numbers are checked before the body runs.
void add_reading_methods(MethodTable& table, std::shared_ptr<const SessionStore> sessions) {
  add_reading<v2::PageRequest, v2::DtoEditorPageResult>(
      table, sessions, "GetPage", one_page<v2::PageRequest>,
      [](const v2::PageRequest& request, v2::DtoEditorPageResult& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        fill_empty_page(*reply.mutable_page());
      });
  add_reading<v2::PagesRequest, v2::DtoEditorPagesResult>(
      table, sessions, "GetPages", listed_pages<v2::PagesRequest>,
      [](const v2::PagesRequest& request, v2::DtoEditorPagesResult& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        auto& pages = *reply.mutable_pages();
        // One item is added per requested number, in request order: a request for pages 2, 0, 2
        // gets three items, with page 2 twice.
        for (std::uint32_t page : request.pages()) {
          auto& item = *pages.add_items();
          item.set_page_number(page);
          fill_empty_page(*item.mutable_page());
        }
      });
  add_reading<v2::SearchRequest, v2::SearchReply>(
      table, sessions, "Search", listed_pages<v2::SearchRequest>,
      [](const v2::SearchRequest& request, v2::SearchReply& reply) {
        reply.set_schema_version(1);
        reply.set_revision(request.snapshot().artifact_revision_id());
        // Every searched page holds no text.
        for (std::uint32_t page : request.pages()) reply.add_no_text_pages(page);
      });
  add_reading<v2::PropertiesRequest, v2::PropertiesReply>(
      table, sessions, "GetProperties", one_page<v2::PropertiesRequest>,
      [](const v2::PropertiesRequest& request, v2::PropertiesReply& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        // Marks the properties as present with nothing set in them.
        reply.mutable_properties();
      });
  add_reading<v2::SourcesRequest, v2::DtoEditorSourceInventory>(
      table, sessions, "ListSources", one_page<v2::SourcesRequest>,
      [](const v2::SourcesRequest& request, v2::DtoEditorSourceInventory& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        // A total of 0 and a null next offset tell the caller that there is no further part of the
        // list to ask for.
        reply.set_total(0);
        reply.mutable_items();
        set_null(*reply.mutable_next_offset());
      });
  add_reading<v2::SourceRequest, v2::DtoEditorSourceDetail>(
      table, sessions, "GetSource", one_page<v2::SourceRequest>,
      [](const v2::SourceRequest& request, v2::DtoEditorSourceDetail& reply) {
        // The page has no sources, so whatever the id names has no text and no place.
        reply.set_revision(request.snapshot().artifact_revision_id());
        // The source id is echoed without being looked up, and so is the offset below, so any id
        // on a valid page gets this same answer and not a refusal.
        reply.set_source_id(request.source_id());
        reply.mutable_text()->mutable_case_1();
        set_null(*reply.mutable_text_length());
        reply.set_offset(request.offset());
        set_null(*reply.mutable_next_offset());
        reply.mutable_origin()->mutable_case_1();
        reply.mutable_locate_point()->mutable_case_1();
        reply.set_read_only(true);
      });
}

}  // namespace wendle::standin
