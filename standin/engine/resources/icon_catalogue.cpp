/*
 * Serves icon search and single icons from a fixed table of drawings compiled into the program. A
 * search walks the table in order, keeps the icons that pass the filters and cuts one page out of
 * them by offset. Fetching an icon looks it up by its full name, the same text that search results
 * carry, and turns its path data into segments with paint settings. Nothing is changed while
 * serving, so the handlers hold no state.
 */
#include "standin/engine/resources/icon_catalogue.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/ascii_case.hpp"
#include "kelvor/sidecar/v2/resources.pb.h"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/resources/icon_path_data.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

namespace {

constexpr double kGrid = 24;

// Describes a family of icons; prefix and style are also what the search filters compare with,
// character for character.
struct Collection {
  std::string_view prefix;
  std::string_view display_name;
  std::string_view style;
  // Outline icons are stroked with round ends, filled ones only filled.
  bool outline;
};

// The drawings are the engine's own, so every icon carries their licence, not the collection's.
constexpr std::string_view kLicense = "CC0-1.0";
constexpr std::string_view kLicenseUrl = "https://creativecommons.org/publicdomain/zero/1.0/";

// The icons below point at these two objects, so they must be defined before the table and last as
// long as it does.
constexpr Collection kTabler{"tabler", "Tabler Icons", "outline", true};
constexpr Collection kMdi{"mdi", "Material Design Icons", "filled", false};

struct CatalogueIcon {
  const Collection* collection;
  std::string_view name;
  std::string_view path_data;

  // Joins prefix and name, as in "tabler:home". The bare name is not unique, since both
  // collections have a "home", so lookups need this form.
  std::string full_name() const {
    return std::string(collection->prefix) + ":" + std::string(name);
  }
};

// The order here is the order of search results, and offsets count along it, so moving an entry
// changes what a given offset returns. Coordinates lie on the 24-unit grid, and path data that
// append_path_segments cannot read makes GetIcon fail for that icon.
constexpr std::array kIcons{
    CatalogueIcon{&kTabler, "home",
                  "M5 12 L3 12 L12 3 L21 12 L19 12 M5 12 L5 19 C5 20.1 5.9 21 7 21 L17 21 "
                  "C18.1 21 19 20.1 19 19 L19 12 M9 21 L9 15 C9 13.9 9.9 13 11 13 L13 13 "
                  "C14.1 13 15 13.9 15 15 L15 21"},
    CatalogueIcon{&kTabler, "star",
                  "M12 17.75 L5.83 21 L7.01 14.12 L2.01 9.25 L8.91 8.25 L12 2 L15.09 8.25 "
                  "L21.99 9.25 L16.99 14.12 L18.17 21 Z"},
    CatalogueIcon{&kTabler, "heart",
                  "M19.5 12.57 L12 20 L4.5 12.57 C2.5 10.6 2.5 7.4 4.5 5.5 C6.5 3.5 9.8 3.6 12 6 "
                  "C14.2 3.6 17.5 3.5 19.5 5.5 C21.5 7.4 21.5 10.6 19.5 12.57 Z"},
    CatalogueIcon{&kTabler, "check", "M5 12 L10 17 L20 7"},
    CatalogueIcon{&kTabler, "arrow-right", "M5 12 L19 12 M13 18 L19 12 M13 6 L19 12"},
    CatalogueIcon{&kMdi, "home",
                  "M10 20 L10 14 L14 14 L14 20 L19 20 L19 12 L22 12 L12 3 L2 12 L5 12 L5 20 Z"},
    CatalogueIcon{&kMdi, "star",
                  "M12 17.27 L18.18 21 L16.54 13.97 L22 9.24 L14.81 8.62 L12 2 L9.19 8.62 "
                  "L2 9.24 L7.45 13.97 L5.82 21 Z"},
    CatalogueIcon{&kMdi, "heart",
                  "M12 21.35 L10.55 20.03 C5.4 15.36 2 12.27 2 8.5 C2 5.41 4.42 3 7.5 3 "
                  "C9.24 3 10.91 3.81 12 5.08 C13.09 3.81 14.76 3 16.5 3 C19.58 3 22 5.41 22 8.5 "
                  "C22 12.27 18.6 15.36 13.45 20.03 Z"},
    CatalogueIcon{&kMdi, "check", "M21 7 L9 19 L3.5 13.5 L4.91 12.09 L9 16.17 L19.59 5.59 Z"},
};

// A filter that is absent or empty lets every icon through, and so does the style "all". The query
// is looked for anywhere in the bare name, ignoring ASCII case: "AR" finds "star", "heart" and
// "arrow-right", while "tabler:home" finds nothing because the prefix is not part of that name. An
// empty query matches every name.
bool matches(const CatalogueIcon& icon, const v2::IconSearchRequest& request) {
  if (request.has_prefix() && !request.prefix().empty() &&
      request.prefix() != icon.collection->prefix) {
    return false;
  }
  if (request.has_style() && !request.style().empty() && request.style() != "all" &&
      request.style() != icon.collection->style) {
    return false;
  }
  return base::ascii_lowercase(std::string(icon.name))
             .find(base::ascii_lowercase(request.query())) != std::string::npos;
}

void add_search_item(const CatalogueIcon& icon, v2::DtoIconifySearchResultItemsList& items) {
  auto& item = *items.add_items();
  item.set_name(icon.full_name());
  item.set_collection(std::string(icon.collection->prefix));
  item.set_collection_name(std::string(icon.collection->display_name));
  item.set_style(std::string(icon.collection->style));
  item.set_license(std::string(kLicense));
  item.set_license_url(std::string(kLicenseUrl));
}

// The whole drawing as one painted path; a stroke width of two grid units for outlines.
grpc::Status fill_icon(const CatalogueIcon& icon, v2::DtoIconifyIcon& reply) {
  reply.set_name(icon.full_name());
  reply.set_collection(std::string(icon.collection->prefix));
  reply.set_license(std::string(kLicense));
  reply.set_license_url(std::string(kLicenseUrl));
  // The grid is as wide as it is high, hence an aspect of 1.
  reply.set_aspect(1);
  auto& component = *reply.mutable_components()->add_items();
  // The reply is partly filled by this point, so callers must go by the status and not by the
  // reply.
  if (!append_path_segments(icon.path_data, kGrid, *component.mutable_segments())) {
    return grpc::Status(grpc::StatusCode::INTERNAL, "an icon drawing does not read");
  }
  const bool outline = icon.collection->outline;
  // Fill and stroke exclude each other: an outline icon is only stroked and a filled one only
  // filled.
  component.set_fill(!outline);
  component.set_stroke(outline);
  // The width is a fraction of the grid, 2 / 24 or about 0.083; kGrid being a double keeps this
  // from being an integer division that gives 0.
  component.set_stroke_width(outline ? 2 / kGrid : 0);
  component.set_even_odd(false);
  component.set_line_cap(outline ? 1 : 0);
  component.set_line_join(outline ? 1 : 0);
  return grpc::Status::OK;
}

}  // namespace

// Looks one match beyond the page to learn whether more follow. If the page size were 4 with 10
// matches and an offset of 4, matches 4 to 7 would be added, match 8 would end the loop, and the
// next offset would be 8.
void search_icon_catalogue(const v2::IconSearchRequest& request,
                           v2::DtoIconifySearchResult& reply) {
  auto& items = *reply.mutable_items();
  std::size_t matched = 0;
  bool more = false;
  for (const CatalogueIcon& icon : kIcons) {
    if (!matches(icon, request)) continue;
    // The index counts matches and not table entries, so an offset is only meaningful together
    // with the same query and filters.
    const std::size_t index = matched++;
    if (index < request.offset()) continue;
    // The offset is widened before the addition, so that a large one does not wrap in a narrower
    // type.
    if (index >= std::size_t{request.offset()} + kIconPageSize) {
      more = true;
      break;
    }
    add_search_item(icon, items);
  }
  if (more) {
    // The next offset is set only when a further match was really seen, so a last page that is
    // exactly full still ends with the null choice below.
    reply.mutable_next_offset()->set_case_2(static_cast<double>(request.offset()) + kIconPageSize);
  } else {
    reply.mutable_next_offset()->mutable_case_1();
  }
  reply.mutable_translated_terms();
  reply.set_unmapped_chinese(false);
}

grpc::Status get_catalogue_icon(const v2::IconRequest& request, v2::DtoIconifyIcon& reply) {
  // The comparison is exact and case-sensitive, unlike the search: "tabler:home" is found, "home"
  // and "Tabler:home" are not.
  const auto found = std::ranges::find_if(
      kIcons, [&](const CatalogueIcon& icon) { return icon.full_name() == request.name(); });
  if (found == kIcons.end()) {
    return refusal(grpc::StatusCode::NOT_FOUND, "no such icon", "editor_resource_not_found", {},
                   "name");
  }
  return fill_icon(*found, reply);
}

// The search returns nothing and cannot fail, so it is wrapped to answer OK; get_catalogue_icon
// already returns a status and is registered as it is.
void add_icon_catalogue_methods(MethodTable& table) {
  table.emplace(path_of<services::ResourceService>("SearchIcons"),
                typed_method<v2::IconSearchRequest, v2::DtoIconifySearchResult>(
                    [](const v2::IconSearchRequest& request, v2::DtoIconifySearchResult& reply) {
                      search_icon_catalogue(request, reply);
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<services::ResourceService>("GetIcon"),
                typed_method<v2::IconRequest, v2::DtoIconifyIcon>(get_catalogue_icon));
}

}  // namespace wendle::standin
