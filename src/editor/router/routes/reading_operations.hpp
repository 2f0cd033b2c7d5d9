// The six reading operations of a session: each checks its arguments (the first refusal is
// "sidecar_request_invalid" and nothing is sent), sends one ReadingService request for the
// request's snapshot and answers the reply as the front end's JSON. Reading requests carry no
// request id, so a failed call is answered at once with its error code, never looked up or sent
// again. Path segments arrive still percent-encoded and are used as they stand.
//
// Each blocks for its call; worker threads only.
#pragma once

#include <chrono>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/query_map.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// What every reading operation acts on: the client, the request's snapshot and its deadline.
struct ReadingTarget {
  const sidecar::SidecarClient& client;
  const protocol::v2::SnapshotRef& snapshot;
  std::chrono::nanoseconds deadline;
};

// POST pages/batch: GetPages for the body's "pages", passed on as listed (empty, repeated or
// unordered alike).
[[nodiscard]] base::Result<codec::ReplyText> route_pages_batch(const ReadingTarget& target,
                                                               const base::JsonValue& body);

// POST search: Search for the body's "pages" and then its "query" (any string, unchanged).
[[nodiscard]] base::Result<codec::ReplyText> route_search(const ReadingTarget& target,
                                                          const base::JsonValue& body);

// GET pages/{page}: GetPage.
[[nodiscard]] base::Result<codec::ReplyText> route_page(const ReadingTarget& target,
                                                        std::string_view page_segment);

// GET pages/{page}/properties/{unitId}: GetProperties for the unit id segment as it stands.
[[nodiscard]] base::Result<codec::ReplyText> route_page_properties(const ReadingTarget& target,
                                                                   std::string_view page_segment,
                                                                   std::string_view unit_segment);

// GET pages/{page}/sources: ListSources from the query's "offset" (0 when absent), "limit" (unset
// when absent) and "revision" (the source index's revision, unset when absent).
[[nodiscard]] base::Result<codec::ReplyText> route_page_sources(const ReadingTarget& target,
                                                                std::string_view page_segment,
                                                                const QueryMap& query);

// GET pages/{page}/sources/{sourceId}: GetSource for the source id segment as it stands, the
// query's "offset" (0 when absent) and its required "revision".
[[nodiscard]] base::Result<codec::ReplyText> route_page_source(const ReadingTarget& target,
                                                               std::string_view page_segment,
                                                               std::string_view source_segment,
                                                               const QueryMap& query);

}  // namespace wendle::editor::router
