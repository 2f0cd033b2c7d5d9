/*
 * Checks the arguments of each reading request, builds a ReadingService request from them and the
 * target's snapshot, and sends it through run_route_call. Arguments come from path segments, the
 * JSON body or the query, and each one is checked before the next is read, so the first refusal
 * decides the error. The target holds references to the client and snapshot, which must outlive
 * the call.
 */
#include "editor/router/routes/reading_operations.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "editor/calls/call_errors.hpp"
#include "editor/router/number_text.hpp"
#include "editor/router/query_number.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/router_errors.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Reading = v2::rpc::ReadingService;

// A page index written in a path segment, not percent-decoded first: "%37" is no number.
base::Result<std::uint32_t> page_number(std::string_view segment) {
  // The GET operations below call this before they look at other segments or the query, so a bad
  // page is the error reported even when the offset is bad too.
  const auto page = router::parse_number_text<std::uint32_t>(segment);
  if (!page) return base::fail(router::kSidecarRequestInvalid);
  return *page;
}

}  // namespace

base::Result<codec::ReplyText> route_pages_batch(const ReadingTarget& target,
                                                 const base::JsonValue& body) {
  // Not const, so that either the list or the error can be moved out instead of copied.
  auto pages = router::required_json_u32_list(body, "pages");
  if (!pages) return base::fail(std::move(pages.error()));
  const v2::PagesRequest request{.snapshot = target.snapshot, .pages = std::move(*pages)};
  return run_route_call<Reading::GetPages>(target.client, request, target.deadline);
}

base::Result<codec::ReplyText> route_search(const ReadingTarget& target,
                                            const base::JsonValue& body) {
  // When both members are bad, the refusal is the one for "pages", because "query" has not been
  // read yet.
  auto pages = router::required_json_u32_list(body, "pages");
  if (!pages) return base::fail(std::move(pages.error()));
  auto query = router::required_json_string(body, "query");
  if (!query) return base::fail(std::move(query.error()));
  const v2::SearchRequest request{
      .snapshot = target.snapshot, .pages = std::move(*pages), .query = std::move(*query)};
  return run_route_call<Reading::Search>(target.client, request, target.deadline);
}

base::Result<codec::ReplyText> route_page(const ReadingTarget& target,
                                          std::string_view page_segment) {
  const auto page = page_number(page_segment);
  if (!page) return base::fail(page.error());
  const v2::PageRequest request{.snapshot = target.snapshot, .page = *page};
  return run_route_call<Reading::GetPage>(target.client, request, target.deadline);
}

base::Result<codec::ReplyText> route_page_properties(const ReadingTarget& target,
                                                     std::string_view page_segment,
                                                     std::string_view unit_segment) {
  const auto page = page_number(page_segment);
  if (!page) return base::fail(page.error());
  // The unit id is copied into a string the request owns and is not checked here, so an empty
  // segment is sent as an empty id.
  const v2::PropertiesRequest request{
      .snapshot = target.snapshot, .page = *page, .unit_id = std::string{unit_segment}};
  return run_route_call<Reading::GetProperties>(target.client, request, target.deadline);
}

base::Result<codec::ReplyText> route_page_sources(const ReadingTarget& target,
                                                  std::string_view page_segment,
                                                  const QueryMap& query) {
  const auto page = page_number(page_segment);
  if (!page) return base::fail(page.error());
  // The result has two layers: the outer one fails when the value is refused, and the inner
  // optional is empty when the query has no such field. The test below therefore catches a bad
  // offset, not a missing one.
  const auto offset = optional_query_number(query, "offset");
  if (!offset) return base::fail(offset.error());
  const auto limit = optional_query_number(query, "limit");
  if (!limit) return base::fail(limit.error());
  // A missing revision is no refusal here, unlike in route_page_source. One that is present but
  // empty is sent as an empty string, which differs from leaving the field unset.
  const auto revision = find_revision_field(query);
  // The defaults differ: a missing offset becomes 0, while a missing limit stays unset. With only
  // "limit=20" in the query, the request carries offset 0 and limit 20; with no query at all, it
  // carries offset 0 and no limit.
  const v2::SourcesRequest request{
      .snapshot = target.snapshot,
      .page = *page,
      .offset = offset->value_or(0),
      .limit = *limit,
      .source_revision =
          revision ? std::optional<std::string>{std::string{*revision}} : std::nullopt,
  };
  return run_route_call<Reading::ListSources>(target.client, request, target.deadline);
}

base::Result<codec::ReplyText> route_page_source(const ReadingTarget& target,
                                                 std::string_view page_segment,
                                                 std::string_view source_segment,
                                                 const QueryMap& query) {
  const auto page = page_number(page_segment);
  if (!page) return base::fail(page.error());
  // The offset is checked before the revision, so a request with a bad offset and no revision
  // reports the offset's error.
  const auto offset = optional_query_number(query, "offset");
  if (!offset) return base::fail(offset.error());
  // The source index's revision is required here (an empty one included): a source id means
  // something only within the index it was listed from.
  const auto revision = find_revision_field(query);
  if (!revision) return base::fail(router::kSidecarRequestInvalid);
  // This request sets no limit, and a "limit" in the query is not read. The source id is passed on
  // unchecked.
  const v2::SourceRequest request{
      .snapshot = target.snapshot,
      .page = *page,
      .source_id = std::string{source_segment},
      .offset = offset->value_or(0),
      .source_revision = std::string{*revision},
  };
  return run_route_call<Reading::GetSource>(target.client, request, target.deadline);
}

}  // namespace wendle::editor::router
