/*
 * Reads typed values out of a JSON body through small item readers that the member and list
 * readers share. A missing member is turned into null first, so the type check that refuses a
 * wrong kind also refuses absence. Lists go through collect_json_items, which applies one item
 * reader to each element and stops at the first failure.
 */
#include "editor/router/route_arguments.hpp"

#include <limits>

#include "base/json_number_checks.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

// A namespace-level object, so member_or_null can return a reference to it that outlives the call.
const base::JsonValue kNull;

// The member `name` of an object body, or null when the body is no object or lacks the member.
const base::JsonValue& member_or_null(const base::JsonValue& body, std::string_view name) {
  // Tested before the lookup so that a body such as an array or a number ends as a plain refusal.
  if (!body.is_object()) return kNull;
  const auto found = body.find(name);
  return found == body.end() ? kNull : *found;
}

// The items of the array held by the member `name`.
base::Result<std::span<const base::JsonValue>> required_json_array(const base::JsonValue& body,
                                                                   std::string_view name) {
  const base::JsonValue& member = member_or_null(body, name);
  if (!member.is_array()) return base::fail(kSidecarRequestInvalid);
  // The span views the array inside the body and copies nothing, so it is valid only while the
  // body is alive and unchanged.
  return std::span<const base::JsonValue>(member.get_ref<const base::JsonValue::array_t&>());
}

}  // namespace

// A missing member arrives at next_string_item as null, which is not a string and fails there.
base::Result<std::string> required_json_string(const base::JsonValue& body, std::string_view name) {
  return next_string_item(member_or_null(body, name));
}

base::Result<std::vector<std::uint32_t>> required_json_u32_list(const base::JsonValue& body,
                                                                std::string_view name) {
  // The items are read only when the array was found; otherwise its failure is passed on.
  return base::and_then(required_json_array(body, name), collect_u32_items);
}

base::Result<std::uint32_t> next_u32_item(const base::JsonValue& item) {
  // A body built in this program may hold a page as a signed integer (what an int makes).
  const auto value = base::json_unsigned_integer(item);
  // The limit is checked before narrowing: 4294967295 passes, while 4294967296 would become 0 in
  // the cast.
  if (!value || *value > std::numeric_limits<std::uint32_t>::max())
    return base::fail(kSidecarRequestInvalid);
  return static_cast<std::uint32_t>(*value);
}

base::Result<std::string> next_string_item(const base::JsonValue& item) {
  if (!item.is_string()) return base::fail(kSidecarRequestInvalid);
  return item.get<std::string>();
}

base::Result<SourcePageItem> next_source_page_item(const base::JsonValue& item) {
  auto source_id = required_json_string(item, "sourceId");
  if (!source_id) return base::fail(std::move(source_id.error()));
  // An item that is not an object has already failed at "sourceId", so here only the page can be
  // missing or wrong.
  auto page = next_u32_item(member_or_null(item, "page"));
  if (!page) return base::fail(std::move(page.error()));
  return SourcePageItem{std::move(*source_id), *page};
}

base::Result<SourcePagesItem> next_source_pages_item(const base::JsonValue& item) {
  auto source_id = required_json_string(item, "sourceId");
  if (!source_id) return base::fail(std::move(source_id.error()));
  // An empty "pages" array is accepted and gives an empty list; one bad page refuses the whole
  // item.
  auto pages = required_json_u32_list(item, "pages");
  if (!pages) return base::fail(std::move(pages.error()));
  return SourcePagesItem{std::move(*source_id), std::move(*pages)};
}

base::Result<std::vector<std::uint32_t>> collect_u32_items(std::span<const base::JsonValue> items) {
  return collect_json_items(items, next_u32_item);
}

base::Result<std::vector<std::string>> collect_string_items(
    std::span<const base::JsonValue> items) {
  return collect_json_items(items, next_string_item);
}

base::Result<std::vector<SourcePageItem>> collect_source_page_items(
    std::span<const base::JsonValue> items) {
  return collect_json_items(items, next_source_page_item);
}

}  // namespace wendle::editor::router
