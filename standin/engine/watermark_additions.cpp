#include "standin/engine/watermark_additions.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "standin/engine/watermark_marks.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Choice = v2::DtoEditorTextPreviewRequestOperationsItemChoice;

bool is_printable_ascii(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool adds_text_watermark(const Choice& operation) {
  return operation.value_case() == Choice::kCase2 &&
         operation.case_2().watermark_style().kind() == "text" &&
         is_printable_ascii(operation.case_2().watermark_style().text());
}

// The 0-based index of "page-N" within `page_count` pages.
std::optional<std::uint32_t> page_index(const std::string& page_id, std::uint32_t page_count) {
  constexpr std::string_view prefix = "page-";
  if (!page_id.starts_with(prefix)) return std::nullopt;
  std::uint32_t number = 0;
  const char* first = page_id.data() + prefix.size();
  const char* last = page_id.data() + page_id.size();
  auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || first == last || number == 0 || number > page_count)
    return std::nullopt;
  return number - 1;
}

}  // namespace

std::optional<std::expected<SharedContent, DetailedRefusal>> add_watermark_operations(
    const KeptRevision& base, const v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id) {
  if (operations.items().empty() || !std::ranges::all_of(operations.items(), adds_text_watermark))
    return std::nullopt;
  std::string bytes = all_bytes(*base.content);
  for (int index = 0; index < operations.items_size(); ++index) {
    const auto& operation = operations.items(index).case_2();
    std::vector<std::uint32_t> pages;
    for (const std::string& id : operation.page_ids().items()) {
      auto page = page_index(id, base.page_count);
      if (!page) {
        auto refused =
            detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                             "editor_page_out_of_range", request_id, "command.operations");
        refused.detail.set_operation_index(static_cast<std::uint32_t>(index));
        return std::unexpected(refused);
      }
      pages.push_back(*page);
    }
    auto marked = add_text_watermark(bytes, pages, operation.watermark_style().text());
    if (!marked) {
      return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                              "the document cannot be rewritten",
                                              "editor_document_unreadable", request_id));
    }
    bytes = std::move(*marked);
  }
  return stored_content(std::move(bytes));
}

}  // namespace wendle::standin
