/*
 * Registers the reading service's calls in the method table and answers them from a kept
 * revision's page models and text sources. Each call registered here goes through one wrapper,
 * which checks the snapshot and the page numbers, runs the call's body and then checks the reply's
 * size. The bodies look the revision up without a check of their own, so they rely on the wrapper
 * having run first. Source listings and details also check the source revision a request names,
 * since a client carries offsets and ids from one call to the next.
 */
#include "standin/engine/reading/reading_methods.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <type_traits>

#include "base/utf8.hpp"
#include "kelvor/sidecar/v2/reading.pb.h"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/protocol/reply_size_limit.hpp"
#include "standin/engine/reading/editing_source_lookup.hpp"
#include "standin/engine/reading/page_model_reply.hpp"
#include "standin/engine/reading/text_search.hpp"
#include "standin/engine/sessions/snapshot_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// OK when the snapshot is kept and every page lies within it.
grpc::Status check_pages(const SessionStore& sessions, const v2::SnapshotRef& snapshot,
                         std::span<const std::uint32_t> pages) {
  auto page_count = kept_snapshot_page_count(sessions, snapshot);
  if (!page_count) return page_count.error();
  // Page numbers are 0-based: with 3 pages, 2 passes and 3 is refused. An empty list passes once
  // the snapshot itself is found.
  for (std::uint32_t page : pages) {
    if (page >= *page_count) {
      return refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page", "editor_page_out_of_range", {},
                     "page");
    }
  }
  return grpc::Status::OK;
}

// In these choice messages case 1 stands for null and case 2 for a value. Taking the mutable
// pointer is enough to select the null case; without it the choice would stay unset.
void set_null(v2::DtoIconifySearchResultNextOffsetChoice& choice) { choice.mutable_case_1(); }

void set_point(v2::DtoEditorAgentSourceRefPointChoice& choice, const TextSource& source) {
  choice.mutable_case_2()->set_item_1(source.origin_x);
  choice.mutable_case_2()->set_item_2(source.origin_y);
}

// The snapshot's revision, which the reading wrapper has checked is kept.
KeptRevision checked_revision(const SessionStore& sessions, const v2::SnapshotRef& snapshot) {
  // The result is dereferenced without a test, so this may be called only from a body that runs
  // after check_pages has passed.
  return *sessions.kept(snapshot.session_id(), snapshot.artifact_revision_id());
}

// A source revision the request names that is not the page's source index in the snapshot.
std::optional<grpc::Status> stale_source_revision_of(const v2::SnapshotRef& snapshot,
                                                     std::uint32_t page,
                                                     const std::string& source_revision) {
  auto stale = stale_source_revision(snapshot.session_id(), snapshot.artifact_revision_id(), page,
                                     source_revision, {}, "source_revision");
  if (!stale) return std::nullopt;
  return status_of(*stale);
}

// The page's sources from `offset` on, at most `limit` of them, under the revision of the page's
// source index; a later page of a listing must name that revision.
grpc::Status list_sources(const SessionStore& sessions, const v2::SourcesRequest& request,
                          v2::DtoEditorSourceInventory& reply) {
  const auto& snapshot = request.snapshot();
  // The first listing of a page may leave the revision out, as the client learns it from the
  // reply.
  if (request.has_source_revision()) {
    auto stale = stale_source_revision_of(snapshot, request.page(), request.source_revision());
    if (stale) return *stale;
  }
  const auto sources = page_sources(checked_revision(sessions, snapshot), request.page());
  reply.set_revision(source_index_revision(snapshot.session_id(), snapshot.artifact_revision_id(),
                                           request.page()));
  reply.set_total(sources.size());
  auto& items = *reply.mutable_items();
  std::size_t end = sources.size();
  // The sum is made in std::size_t, so a large 32-bit offset and limit do not wrap where that type
  // is 64 bits wide. With 250 sources, offset 200 and limit 100 give min(250, 300) = 250, the last
  // part of the list. Without a limit the listing runs to the end.
  if (request.has_limit())
    end = std::min<std::size_t>(end, std::size_t{request.offset()} + request.limit());
  // An offset at or past the end skips the loop, which leaves an empty list with the total still
  // set.
  for (std::size_t index = request.offset(); index < end; ++index) {
    const TextSource& source = sources[index];
    const std::string text = base::lossy_utf8(source.text);
    auto& item = *items.add_items();
    item.set_source_id(source.source_id);
    item.set_text_preview(leading_characters(text, kExcerptCharacters));
    // The preview is a leading part of the text, so fewer bytes mean that something was cut off.
    item.set_text_truncated(item.text_preview().size() < text.size());
    // The values from here to the page relation are the same for each source and are not computed
    // from it.
    item.set_decoding("decoded");
    item.set_location("baseline_only");
    item.set_paint_intent("paint");
    item.set_metric_page_relation("unknown");
    set_point(*item.mutable_origin(), source);
    item.set_read_only(false);
  }
  // The end of this part is where the next one starts: of 250 sources, offset 0 and limit 100
  // answer 100. Null tells the client that the list is complete.
  if (end < sources.size()) {
    reply.mutable_next_offset()->set_case_2(static_cast<double>(end));
  } else {
    set_null(*reply.mutable_next_offset());
  }
  return grpc::Status::OK;
}

// The source's text from `offset` (in characters) on, under the source revision it was listed
// by; a source the page does not have has no text and no place.
grpc::Status source_detail(const SessionStore& sessions, const v2::SourceRequest& request,
                           v2::DtoEditorSourceDetail& reply) {
  // Unlike a listing, this check is made on every request, before the source is looked up.
  auto stale =
      stale_source_revision_of(request.snapshot(), request.page(), request.source_revision());
  if (stale) return *stale;
  reply.set_revision(request.source_revision());
  reply.set_source_id(request.source_id());
  reply.set_offset(request.offset());
  // Null in both outcomes below, because the text from the offset on is sent whole in one reply.
  set_null(*reply.mutable_next_offset());
  auto source = find_source(checked_revision(sessions, request.snapshot()), request.page(),
                            request.source_id());
  // An unknown source is answered with OK and null fields rather than an error, and is marked
  // read-only.
  if (!source) {
    reply.mutable_text()->mutable_case_1();
    set_null(*reply.mutable_text_length());
    reply.mutable_origin()->mutable_case_1();
    reply.mutable_locate_point()->mutable_case_1();
    reply.set_read_only(true);
    return grpc::Status::OK;
  }
  const std::string text = base::lossy_utf8(source->text);
  // The offset counts characters while substr counts bytes, so the skipped part is built first and
  // its byte size used. For "été" and offset 1 the skipped "é" takes 2 bytes, and substr(2) gives
  // "té" without splitting a character.
  const std::string before = leading_characters(text, request.offset());
  reply.mutable_text()->set_case_2(text.substr(before.size()));
  // The length is that of the whole text, not of the part sent.
  reply.mutable_text_length()->set_case_2(character_count(text));
  set_point(*reply.mutable_origin(), *source);
  set_point(*reply.mutable_locate_point(), *source);
  reply.set_read_only(false);
  return grpc::Status::OK;
}

// Registers a reading method whose request names a snapshot and the pages `pages_of` lists; the
// body runs only once the snapshot and pages passed, and may refuse on its own by answering a
// status. A reply the client could not receive (a page model of thousands of units, a batch of
// pages, a search of many matches) is refused by name instead.
template <class Request, class Reply, class PagesOf, class Body>
void add_reading(MethodTable& table, std::shared_ptr<const SessionStore> sessions,
                 const char* method, PagesOf pages_of, Body body) {
  // The handler keeps its own copy of the shared pointer, so the session store lives at least as
  // long as the registered method.
  table.emplace(path_of<services::ReadingService>(method),
                typed_method<Request, Reply>(
                    [sessions, pages_of, body](const Request& request, Reply& reply) {
                      // This must come before the body, which dereferences the revision unchecked.
                      // The vector that pages_of returns lives until the call ends, so the span
                      // over it stays valid.
                      auto checked = check_pages(*sessions, request.snapshot(), pages_of(request));
                      if (!checked.ok()) return checked;
                      // A body that returns nothing cannot refuse, so only one that returns a
                      // status has its answer tested. The choice is made at compile time for each
                      // method.
                      if constexpr (std::is_void_v<decltype(body(request, reply))>) {
                        body(request, reply);
                      } else if (auto answered = body(request, reply); !answered.ok()) {
                        return answered;
                      }
                      return check_reply_size(reply);
                    }));
}

// Gives a request for a single page the same list form as the others, so that one page check
// serves both.
template <class Request>
std::vector<std::uint32_t> one_page(const Request& request) {
  return {request.page()};
}

// Keeps the order and any repeats of the request, on which the pairing of pages with models in
// GetPages depends.
template <class Request>
std::vector<std::uint32_t> listed_pages(const Request& request) {
  return {request.pages().begin(), request.pages().end()};
}

}  // namespace

void add_reading_methods(MethodTable& table, std::shared_ptr<const SessionStore> sessions) {
  add_reading<v2::PageRequest, v2::DtoEditorPageResult>(
      table, sessions, "GetPage", one_page<v2::PageRequest>,
      [sessions](const v2::PageRequest& request, v2::DtoEditorPageResult& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        const auto pages = one_page(request);
        // Only this call asks for the following pages to be read ahead. Exactly one page is
        // passed, so front() below has a model to return.
        const auto models = page_text_models(checked_revision(*sessions, request.snapshot()), pages,
                                             ReadAhead::yes);
        fill_page_payload(*models.front(), request.snapshot(), *reply.mutable_page());
      });
  add_reading<v2::PagesRequest, v2::DtoEditorPagesResult>(
      table, sessions, "GetPages", listed_pages<v2::PagesRequest>,
      [sessions](const v2::PagesRequest& request, v2::DtoEditorPagesResult& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        const auto pages = listed_pages(request);
        // The models come back in the order of the pages asked for, so models[i] belongs to
        // pages[i] in the loop below.
        const auto models =
            page_text_models(checked_revision(*sessions, request.snapshot()), pages);
        auto& items = *reply.mutable_pages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
          auto& item = *items.add_items();
          item.set_page_number(pages[i]);
          fill_page_payload(*models[i], request.snapshot(), *item.mutable_page());
        }
      });
  add_reading<v2::SearchRequest, v2::SearchReply>(
      table, sessions, "Search", listed_pages<v2::SearchRequest>,
      [sessions](const v2::SearchRequest& request, v2::SearchReply& reply) {
        reply.set_schema_version(1);
        reply.set_revision(request.snapshot().artifact_revision_id());
        const auto pages = listed_pages(request);
        // Visiting holds only a few models at once, however many pages are searched. The callback
        // always answers true, so a page's matches never end the walk early.
        visit_page_text_models(checked_revision(*sessions, request.snapshot()), pages,
                               [&](std::uint32_t page, const PageTextModel& model) {
                                 add_page_matches(model, page, request.query(), reply);
                                 return true;
                               });
      });
  add_reading<v2::PropertiesRequest, v2::PropertiesReply>(
      table, sessions, "GetProperties", one_page<v2::PropertiesRequest>,
      [](const v2::PropertiesRequest& request, v2::PropertiesReply& reply) {
        reply.set_revision(request.snapshot().artifact_revision_id());
        // Taking the mutable pointer marks the properties as present in the reply, though no field
        // in them is filled.
        reply.mutable_properties();
      });
  add_reading<v2::SourcesRequest, v2::DtoEditorSourceInventory>(
      table, sessions, "ListSources", one_page<v2::SourcesRequest>,
      [sessions](const v2::SourcesRequest& request, v2::DtoEditorSourceInventory& reply) {
        return list_sources(*sessions, request, reply);
      });
  add_reading<v2::SourceRequest, v2::DtoEditorSourceDetail>(
      table, sessions, "GetSource", one_page<v2::SourceRequest>,
      [sessions](const v2::SourceRequest& request, v2::DtoEditorSourceDetail& reply) {
        return source_detail(*sessions, request, reply);
      });
}

}  // namespace wendle::standin
