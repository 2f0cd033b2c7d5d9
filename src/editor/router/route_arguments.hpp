// The few members that routers and route operations read from a JSON body themselves instead of
// converting the whole body: a string, page numbers, strings and page selections. Each reader
// returns the typed value or fails with "sidecar_request_invalid", naming no member; none changes
// the body, logs or keeps state.
//
// A page number is only a JSON number held as a non-negative integer (written without sign,
// fraction or exponent) up to 2^32 - 1: 1.0, 1e2, -1 and "3" are refused.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace wendle::editor::router {

// One page of one merge source: {"sourceId", "page"}.
struct SourcePageItem {
  std::string source_id;
  std::uint32_t page = 0;

  friend bool operator==(const SourcePageItem&, const SourcePageItem&) = default;
};

// Some pages of one merge source: {"sourceId", "pages"}.
struct SourcePagesItem {
  std::string source_id;
  std::vector<std::uint32_t> pages;

  friend bool operator==(const SourcePagesItem&, const SourcePagesItem&) = default;
};

// The string held by the member `name` of an object body, unchanged (the empty string included).
// A missing or null member, one of another kind and a body that is not an object fail alike.
[[nodiscard]] base::Result<std::string> required_json_string(const base::JsonValue& body,
                                                             std::string_view name);

// The page numbers in the array held by the member `name` of an object body.
[[nodiscard]] base::Result<std::vector<std::uint32_t>> required_json_u32_list(
    const base::JsonValue& body, std::string_view name);

// The item steps: each reads one array item.
[[nodiscard]] base::Result<std::uint32_t> next_u32_item(const base::JsonValue& item);
[[nodiscard]] base::Result<std::string> next_string_item(const base::JsonValue& item);
// Reads "sourceId" first, so an item with a bad source id fails before its page is looked at.
[[nodiscard]] base::Result<SourcePageItem> next_source_page_item(const base::JsonValue& item);
// Reads "sourceId" first, then "pages", which must be an array of page numbers.
[[nodiscard]] base::Result<SourcePagesItem> next_source_pages_item(const base::JsonValue& item);

// The items of an array read in order by `step` (an item -> base::Result<Item>). The first item
// the step refuses ends the reading with the step's failure: later items are not read and the
// partial list is dropped. Order and duplicates are kept; an empty array gives an empty list.
template <class Step>
[[nodiscard]] auto collect_json_items(std::span<const base::JsonValue> items, Step&& step)
    -> base::Result<
        std::vector<typename std::invoke_result_t<Step&, const base::JsonValue&>::value_type>> {
  using Item = typename std::invoke_result_t<Step&, const base::JsonValue&>::value_type;
  std::vector<Item> collected;
  collected.reserve(items.size());
  for (const base::JsonValue& item : items) {
    auto next = std::invoke(step, item);
    if (!next) return base::fail(std::move(next.error()));
    collected.push_back(std::move(*next));
  }
  return collected;
}

// The list readers of the routers, over the items of an array the caller has already found.
[[nodiscard]] base::Result<std::vector<std::uint32_t>> collect_u32_items(
    std::span<const base::JsonValue> items);
[[nodiscard]] base::Result<std::vector<std::string>> collect_string_items(
    std::span<const base::JsonValue> items);
[[nodiscard]] base::Result<std::vector<SourcePageItem>> collect_source_page_items(
    std::span<const base::JsonValue> items);

}  // namespace wendle::editor::router
