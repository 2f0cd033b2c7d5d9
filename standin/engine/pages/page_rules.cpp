/*
 * Checks page commands against the document's page count and turns them into plans, without
 * touching a PDF. An edit becomes a list of picks that describes the whole resulting document in
 * order, so a page left out of the list is deleted. An output becomes lists of page numbers, one
 * per file: an extract gives a single list, and a split first works out the page each part starts
 * on, then fills the ranges between. Requests and output plans count pages from 1, picks from 0,
 * and each conversion relies on a range check made before it.
 */
#include "standin/engine/pages/page_rules.hpp"

#include <algorithm>
#include <set>
#include <span>

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

DetailedRefusal invalid(const std::string& request_id, std::string field, std::string message) {
  return detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, std::move(message),
                          "editor_request_invalid", request_id, std::move(field));
}

// OUT_OF_RANGE naming the listed pages that the document does not have; none when all exist.
std::optional<DetailedRefusal> missing_pages(
    const google::protobuf::RepeatedField<std::uint32_t>& pages, std::uint32_t page_count,
    const std::string& request_id, std::string field) {
  // All bad pages are gathered before refusing, so the caller learns of them in one answer. For a
  // document of 5 pages, the list 0, 3, 9 is refused with 0 and 9 named.
  std::vector<std::uint32_t> missing;
  for (std::uint32_t page : pages) {
    if (page == 0 || page > page_count) missing.push_back(page);
  }
  if (missing.empty()) return std::nullopt;
  auto refused = detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                  "editor_page_out_of_range", request_id, std::move(field));
  for (std::uint32_t page : missing) refused.detail.add_affected_page_numbers(page);
  return refused;
}

bool has_repeats(const google::protobuf::RepeatedField<std::uint32_t>& pages) {
  // The set drops repeats, so a smaller size shows that there were some: 2, 2, 5 leaves two of
  // three.
  std::set<std::uint32_t> seen(pages.begin(), pages.end());
  return seen.size() != static_cast<std::size_t>(pages.size());
}

// The pages of a listed-pages edit (rotate, delete): at least one, each once, each in the document.
std::optional<DetailedRefusal> check_listed(
    const google::protobuf::RepeatedField<std::uint32_t>& pages, std::uint32_t page_count,
    const std::string& request_id) {
  if (pages.empty()) return invalid(request_id, "command.pages", "no pages are listed");
  // Range comes before repeats: with 5 pages, the list 9, 9 is refused as out of range, not as a
  // repeat.
  if (auto missing = missing_pages(pages, page_count, request_id, "command.pages")) return missing;
  if (has_repeats(pages)) return invalid(request_id, "command.pages", "a page is listed twice");
  return std::nullopt;
}

std::vector<PagePick> every_page(std::uint32_t page_count) {
  std::vector<PagePick> picks;
  for (std::uint32_t index = 0; index < page_count; ++index) picks.push_back({0, index, 0});
  return picks;
}

std::expected<PageEdit, DetailedRefusal> rotate(const v2::DtoEditorPageMutationRequest5& command,
                                                std::uint32_t page_count,
                                                const std::string& request_id) {
  if (command.degrees() != 90) {
    return std::unexpected(invalid(request_id, "command.degrees", "only 90 degrees turn a page"));
  }
  const auto& pages = command.pages().items();
  if (auto refused = check_listed(pages, page_count, request_id)) return std::unexpected(*refused);
  std::vector<PagePick> picks = every_page(page_count);
  // check_listed has shown that each page lies between 1 and page_count, so page - 1 is a valid
  // index. Pages that are not listed keep their pick and stay unturned.
  for (std::uint32_t page : pages) picks[page - 1].rotate = 90;
  return PageEdit{"rotate", std::move(picks)};
}

std::expected<PageEdit, DetailedRefusal> reorder(const v2::DtoEditorPageMutationRequest2& command,
                                                 std::uint32_t page_count,
                                                 const std::string& request_id) {
  const auto& order = command.order().items();
  if (auto missing = missing_pages(order, page_count, request_id, "command.order")) {
    return std::unexpected(*missing);
  }
  // With every number already known to be in range, the right count and no repeats together prove
  // that each page appears exactly once. For 3 pages, the order 1, 3 fails on the count and 1, 3,
  // 3 on the repeat. An order that merely left a page out would otherwise delete it.
  if (static_cast<std::uint32_t>(order.size()) != page_count || has_repeats(order)) {
    return std::unexpected(
        invalid(request_id, "command.order", "the order is not a permutation of the pages"));
  }
  std::vector<PagePick> picks;
  for (std::uint32_t page : order) picks.push_back({0, page - 1, 0});
  return PageEdit{"reorder", std::move(picks)};
}

std::expected<PageEdit, DetailedRefusal> remove(const v2::DtoEditorPageMutationRequest& command,
                                                std::uint32_t page_count,
                                                const std::string& request_id) {
  const auto& pages = command.pages().items();
  if (auto refused = check_listed(pages, page_count, request_id)) return std::unexpected(*refused);
  // The listed pages are distinct and in range by now, so as many of them as the document has
  // means all of them.
  if (static_cast<std::uint32_t>(pages.size()) == page_count) {
    return std::unexpected(invalid(request_id, "command.pages", "a document keeps one page"));
  }
  std::set<std::uint32_t> deleted(pages.begin(), pages.end());
  std::vector<PagePick> picks;
  // Walking the document rather than the list keeps the remaining pages in their order. Deleting 4
  // and 2 from 5 pages leaves the indexes 0, 2 and 4.
  for (std::uint32_t page = 1; page <= page_count; ++page) {
    if (!deleted.contains(page)) picks.push_back({0, page - 1, 0});
  }
  return PageEdit{"delete", std::move(picks)};
}

// Consecutive ranges that start at each of `starts` (ascending, the first 1).
std::vector<std::vector<std::uint32_t>> ranges_from(const std::vector<std::uint32_t>& starts,
                                                    std::uint32_t page_count) {
  std::vector<std::vector<std::uint32_t>> parts;
  for (std::size_t at = 0; at < starts.size(); ++at) {
    // A part ends just before the next start, and the last one runs to the end of the document.
    // Starts 1, 4 and 9 in 10 pages give 1 to 3, 4 to 8 and 9 to 10.
    std::uint32_t end = at + 1 < starts.size() ? starts[at + 1] - 1 : page_count;
    auto& part = parts.emplace_back();
    for (std::uint32_t page = starts[at]; page <= end; ++page) part.push_back(page);
  }
  return parts;
}

std::vector<std::uint32_t> starts_every(std::uint64_t pages_per_part, std::uint32_t page_count) {
  std::vector<std::uint32_t> starts;
  // Seven pages at three per part start at 1, 4 and 7, and the last part is shorter. The step must
  // be at least 1, or the loop would not end; the callers see to that before they call.
  for (std::uint64_t page = 1; page <= page_count; page += pages_per_part) {
    starts.push_back(static_cast<std::uint32_t>(page));
  }
  return starts;
}

// The picks of every page with `added` after page `after_page` (1-based, within the document).
std::expected<std::vector<PagePick>, DetailedRefusal> insert_after(std::int32_t after_page,
                                                                   std::uint32_t page_count,
                                                                   std::span<const PagePick> added,
                                                                   const std::string& request_id) {
  // Zero is refused too, so nothing can be inserted before the first page. The sign is tested
  // before the cast to an unsigned number.
  if (after_page < 1 || static_cast<std::uint32_t>(after_page) > page_count) {
    auto refused = detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                    "editor_page_out_of_range", request_id, "command.after_page");
    // Zero and negative values are no page numbers, so the refusal then names no affected page.
    if (after_page > 0) refused.detail.add_affected_page_numbers(after_page);
    return std::unexpected(refused);
  }
  std::vector<PagePick> picks = every_page(page_count);
  // Because after_page counts from 1, it is also the index just behind that page. Inserting after
  // page 2 of 3 gives the indexes 0 and 1, then the added picks, then 2.
  picks.insert(picks.begin() + after_page, added.begin(), added.end());
  return picks;
}

std::expected<PageEdit, DetailedRefusal> insert_blank(
    const v2::DtoEditorPageMutationRequest3& command, std::uint32_t page_count,
    const std::string& request_id) {
  const auto after = command.after_page();
  // The blank pick carries the index of the page it follows, so after_page 3 gives 2. The test
  // keeps zero and negative values from wrapping around here; insert_after then refuses them.
  const PagePick blank{0, after > 0 ? static_cast<std::uint32_t>(after) - 1 : 0, 0, true};
  auto picks = insert_after(after, page_count, std::span(&blank, 1), request_id);
  if (!picks) return std::unexpected(picks.error());
  return PageEdit{"insert_blank", std::move(*picks)};
}

std::expected<PageEdit, DetailedRefusal> duplicate(const v2::DtoEditorPageMutationRequest4& command,
                                                   std::uint32_t page_count,
                                                   const std::string& request_id) {
  const auto& pages = command.pages().items();
  if (auto refused = check_listed(pages, page_count, request_id)) return std::unexpected(*refused);
  // The copies go in as one block, in the order listed, and the originals stay where they are.
  // Pages 5 and 2 duplicated after page 3 of 6 give 1, 2, 3, 5, 2, 4, 5, 6.
  std::vector<PagePick> copies;
  for (std::uint32_t page : pages) copies.push_back({0, page - 1, 0});
  auto picks = insert_after(command.after_page(), page_count, copies, request_id);
  if (!picks) return std::unexpected(picks.error());
  return PageEdit{"duplicate", std::move(*picks)};
}

std::expected<std::vector<std::uint32_t>, DetailedRefusal> split_starts(
    const v2::EditorPageOutputRequestChoice& command, std::uint32_t page_count,
    std::uint64_t file_size, const OutlinePages& outline, const std::string& request_id) {
  switch (command.value_case()) {
    case v2::EditorPageOutputRequestChoice::kCase2: {
      std::vector<std::uint32_t> starts{1};
      for (std::uint32_t boundary : command.case_2().boundaries().items()) {
        // A boundary is the last page of its part, so the next part starts one page later:
        // boundaries 3 and 8 in 10 pages give the starts 1, 4 and 9. The last page is no boundary,
        // since nothing would follow it. Comparing with the latest start refuses repeats and
        // descending values, which would make empty parts.
        if (boundary == 0 || boundary >= page_count || boundary + 1 <= starts.back()) {
          return std::unexpected(invalid(request_id, "command.boundaries",
                                         "boundaries ascend and lie before the last page"));
        }
        starts.push_back(boundary + 1);
      }
      return starts;
    }
    case v2::EditorPageOutputRequestChoice::kCase3:
      return starts_every(1, page_count);
    case v2::EditorPageOutputRequestChoice::kCase4:
      if (command.case_4().pages_per_file() == 0) {
        return std::unexpected(
            invalid(request_id, "command.pages_per_file", "an output holds at least one page"));
      }
      return starts_every(command.case_4().pages_per_file(), page_count);
    case v2::EditorPageOutputRequestChoice::kCase5: {
      auto starts = bookmark_starts(outline, command.case_5().bookmark_level());
      if (starts.empty()) {
        return std::unexpected(
            invalid(request_id, "command.bookmark_level", "the document has no such level"));
      }
      return starts;
    }
    case v2::EditorPageOutputRequestChoice::kCase6: {
      std::uint64_t target = command.case_6().target_bytes();
      if (target == 0) {
        return std::unexpected(
            invalid(request_id, "command.target_bytes", "the target size is zero"));
      }
      // The split goes by the average page size and does not measure the parts, so a part with
      // heavy pages can exceed the target. A file of 1,000,000 bytes with 10 pages averages
      // 100,000, and a target of 250,000 then gives 2 pages per part. The inner minimum prevents a
      // division by zero when the file has fewer bytes than pages; the outer one gives a part one
      // page when the target is smaller than an average page.
      std::uint64_t page_bytes = std::max<std::uint64_t>(1, file_size / page_count);
      return starts_every(std::max<std::uint64_t>(1, target / page_bytes), page_count);
    }
    default:
      return std::unexpected(invalid(request_id, "command", "no output is named"));
  }
}

}  // namespace

std::expected<PageEdit, DetailedRefusal> page_edit(
    const v2::EditorPageMutationRequestChoice& command, std::uint32_t page_count,
    const std::string& request_id) {
  switch (command.value_case()) {
    case v2::EditorPageMutationRequestChoice::kCase1:
      return remove(command.case_1(), page_count, request_id);
    case v2::EditorPageMutationRequestChoice::kCase2:
      return reorder(command.case_2(), page_count, request_id);
    case v2::EditorPageMutationRequestChoice::kCase5:
      return rotate(command.case_5(), page_count, request_id);
    case v2::EditorPageMutationRequestChoice::kCase3:
      return insert_blank(command.case_3(), page_count, request_id);
    case v2::EditorPageMutationRequestChoice::kCase4:
      return duplicate(command.case_4(), page_count, request_id);
    // A command with no operation set also ends up here.
    default:
      return std::unexpected(invalid(request_id, "command", "no page operation is named"));
  }
}

std::expected<OutputPlan, DetailedRefusal> output_plan(
    const v2::EditorPageOutputRequestChoice& command, std::uint32_t page_count,
    std::uint64_t file_size, const OutlinePages& outline, const std::string& request_id) {
  if (command.value_case() == v2::EditorPageOutputRequestChoice::kCase1) {
    const auto& pages = command.case_1().pages().items();
    if (pages.empty()) return std::unexpected(invalid(request_id, "command.pages", "no pages"));
    if (auto missing = missing_pages(pages, page_count, request_id, "command.pages")) {
      return std::unexpected(*missing);
    }
    // Repeats are not refused here, unlike in the edits, and the order is kept: 3, 1, 3 gives one
    // output of three pages.
    return OutputPlan{"extract", {{pages.begin(), pages.end()}}};
  }
  auto starts = split_starts(command, page_count, file_size, outline, request_id);
  if (!starts) return std::unexpected(starts.error());
  return OutputPlan{"split", ranges_from(*starts, page_count)};
}

std::vector<std::uint32_t> bookmark_starts(const OutlinePages& outline, std::uint32_t level) {
  if (level == 0 || level > outline.size()) return {};
  // The first part starts at page 1 even when the first bookmark comes later, so no leading pages
  // are lost. Bookmarks on 4 and 9 give 1, 4 and 9, as do bookmarks on 1, 4 and 9, because page 1
  // is not added twice. The pages of a level need to ascend without repeats, since ranges_from
  // takes the starts as they come.
  std::vector<std::uint32_t> starts{1};
  for (std::uint32_t page : outline[level - 1]) {
    if (page > 1) starts.push_back(page);
  }
  // Only page 1 is left when no bookmark of the level lies beyond it. Such a level gives the same
  // empty answer as one that does not exist, which split_starts refuses and the bookmark summary
  // skips.
  if (starts.size() == 1) return {};
  return starts;
}

}  // namespace wendle::standin
