// ResourceService's icon catalogue: a few icons of two collections, "tabler" (outline) and "mdi"
// (filled), drawn here as SVG path data on a 24-unit grid, so that the icon picker can search and
// fetch without a script.
#pragma once

#include <grpcpp/grpcpp.h>

#include "kelvor/sidecar/v2/resources.pb.h"
#include "standin/engine/calls/method_table.hpp"

namespace wendle::standin {

// Icons on one search page; `next_offset` is null once the last match is on the page.
inline constexpr unsigned kIconPageSize = 4;

// The matches in catalogue order from `offset` on: the icon's own name (after the colon) holds
// `query` ignoring ASCII case (an empty query matches all), the collection is `prefix` (none or
// empty: every collection) and the style is `style` (none, empty or "all": every style). No query
// is translated.
void search_icon_catalogue(const kelvor::sidecar::v2::IconSearchRequest& request,
                           kelvor::sidecar::v2::DtoIconifySearchResult& reply);

// The icon of exactly that full name ("collection:icon"), one component per drawn path, in icon
// box units; any other name is NOT_FOUND `editor_resource_not_found` (field `name`).
grpc::Status get_catalogue_icon(const kelvor::sidecar::v2::IconRequest& request,
                                kelvor::sidecar::v2::DtoIconifyIcon& reply);

// Adds SearchIcons and GetIcon.
void add_icon_catalogue_methods(MethodTable& table);

}  // namespace wendle::standin
