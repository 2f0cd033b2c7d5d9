// What the merge routes read from a request body themselves, member by member, rather than
// converting the whole body: the selection of a merged output, and the paths and reset flag of an
// import. Values pass on as the body gives them (order, duplicates and empty strings kept); only
// their JSON types are checked, and a refusal is "sidecar_request_invalid".
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// The selection of a merged output: exactly one kind, each with its list in the body's order,
// possibly empty. The kind is the branch of the request's selection that is set.
using MergeSelection = std::variant<protocol::v2::MergePages, protocol::v2::MergeSources,
                                    protocol::v2::MergeSourceIds>;

// The first of these members that the body has decides, even when its value is null:
// "pages" (an array of {"sourceId": string, "page": page number}), else "sources" (an array of
// {"sourceId": string, "pages": array of page numbers}), else "sourceIds", which must then be an
// array of strings (a missing member, or a body that is no object, is refused). Other members of
// the body and of its items are ignored.
[[nodiscard]] base::Result<MergeSelection> read_merge_selection(const base::JsonValue& body);

// The strings of the body's "pdfPaths" array, unchanged: no trimming, no de-duplication, no check
// of their form (the command that made the request has checked them).
[[nodiscard]] base::Result<std::vector<std::string>> read_merge_import_paths(
    const base::JsonValue& body);

// Whether the body's "reset" is the JSON value true; anything else, or none, is false.
[[nodiscard]] bool read_merge_reset(const base::JsonValue& body);

}  // namespace wendle::editor::router
