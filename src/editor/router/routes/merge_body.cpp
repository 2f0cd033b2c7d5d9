/*
 * Reads the members of a merge request body into typed values. A lookup yields a pointer or null,
 * one shared check turns that into array items, and the collectors convert the items. The
 * selection comes in three forms, tried in a fixed order in which the first member present
 * decides. Pointers and spans used on the way refer into the body, which must outlive them.
 */
#include "editor/router/routes/merge_body.hpp"

#include <span>
#include <string_view>
#include <utility>

#include "editor/calls/call_errors.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;

// The member `name` of an object body; none when the body is no object or lacks it.
[[nodiscard]] const base::JsonValue* find_member(const base::JsonValue& body,
                                                 std::string_view name) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(name);
  // A member set to null is still found; only an absent one gives a null pointer.
  return found == body.end() ? nullptr : &*found;
}

// The items of a member that must be an array.
[[nodiscard]] base::Result<std::span<const base::JsonValue>> array_items(
    const base::JsonValue* member) {
  // Absent and wrongly typed members get the same error, so callers can pass a lookup's result
  // without testing it. An empty array passes.
  if (member == nullptr || !member->is_array()) return base::fail(router::kSidecarRequestInvalid);
  return std::span<const base::JsonValue>(member->get_ref<const base::JsonValue::array_t&>());
}

// Renames the generic page item into the merge message; the item reader does the checking, and its
// error passes through unchanged.
[[nodiscard]] base::Result<v2::MergePage> next_merge_page(const base::JsonValue& item) {
  return base::transform(router::next_source_page_item(item), [](router::SourcePageItem page) {
    return v2::MergePage{.source_id = std::move(page.source_id), .page = page.page};
  });
}

// The counterpart for a source with a list of pages, again only moving the parts over.
[[nodiscard]] base::Result<v2::MergeSourcePages> next_merge_source(const base::JsonValue& item) {
  return base::transform(router::next_source_pages_item(item), [](router::SourcePagesItem source) {
    return v2::MergeSourcePages{.source_id = std::move(source.source_id),
                                .pages = std::move(source.pages)};
  });
}

// Wrapping the list in MergePages records which form the body used, so pages, sources and ids stay
// distinguishable later.
[[nodiscard]] base::Result<MergeSelection> read_pages(const base::JsonValue* member) {
  return base::and_then(array_items(member), [](std::span<const base::JsonValue> items) {
    return base::transform(router::collect_json_items(items, next_merge_page),
                           [](std::vector<v2::MergePage> pages) {
                             return MergeSelection{v2::MergePages{.pages = std::move(pages)}};
                           });
  });
}

[[nodiscard]] base::Result<MergeSelection> read_sources(const base::JsonValue* member) {
  return base::and_then(array_items(member), [](std::span<const base::JsonValue> items) {
    return base::transform(router::collect_json_items(items, next_merge_source),
                           [](std::vector<v2::MergeSourcePages> sources) {
                             return MergeSelection{v2::MergeSources{.sources = std::move(sources)}};
                           });
  });
}

[[nodiscard]] base::Result<MergeSelection> read_source_ids(const base::JsonValue* member) {
  return base::and_then(array_items(member), [](std::span<const base::JsonValue> items) {
    return base::transform(router::collect_string_items(items), [](std::vector<std::string> ids) {
      return MergeSelection{v2::MergeSourceIds{.source_ids = std::move(ids)}};
    });
  });
}

}  // namespace

base::Result<MergeSelection> read_merge_selection(const base::JsonValue& body) {
  // Presence decides, not validity: with "pages" null and a good "sources" array the answer is an
  // error, and "sources" is not tried. If "pages" and "sources" are both valid, "sources" is
  // ignored.
  if (const auto* pages = find_member(body, "pages")) return read_pages(pages);
  if (const auto* sources = find_member(body, "sources")) return read_sources(sources);
  // Also the ending for a body with none of the three members: the null pointer fails the array
  // check.
  return read_source_ids(find_member(body, "sourceIds"));
}

// Gives the strings as they stand in the body; no path is opened or checked for existence here.
base::Result<std::vector<std::string>> read_merge_import_paths(const base::JsonValue& body) {
  return base::and_then(array_items(find_member(body, "pdfPaths")), router::collect_string_items);
}

bool read_merge_reset(const base::JsonValue& body) {
  const auto* reset = find_member(body, "reset");
  // The type test must precede the read, which throws for a value that is no boolean. So 1 or
  // "true" counts as false, as does a missing member, and only a literal true asks for a reset.
  return reset != nullptr && reset->is_boolean() && reset->get<bool>();
}

}  // namespace wendle::editor::router
