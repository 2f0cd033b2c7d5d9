/*
 * Draws text watermarks into a revision's bytes, one operation after another, and stores the
 * result as new content. A batch is first tested as a whole and handed back untouched if it holds
 * something else. Then each operation has its page ids resolved and its font chosen before the
 * drawing, which starts from the bytes the operation before it left. A refusal at some operation
 * drops the working copy, so additions made before it are lost too and the base stays as it was.
 */
#include "standin/engine/watermarks/watermark_additions.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "standin/engine/watermarks/watermark_marks.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Choice = v2::DtoEditorTextPreviewRequestOperationsItemChoice;

bool adds_text_watermark(const Choice& operation) {
  return operation.value_case() == Choice::kCase2 &&
         operation.case_2().watermark_style().kind() == "text" &&
         !operation.case_2().watermark_style().text().empty();
}

// The font that draws a watermark's text, one line; the first character it cannot draw (a
// control character, or one no font of the engine has) when there is one.
std::expected<NewTextFont, char32_t> watermark_font(const std::string& text) {
  // Scanning byte by byte is enough for UTF-8: the bytes of a multi-byte character are 0x80 or
  // above, negative where char is signed, so they never pass for control characters.
  auto control =
      std::ranges::find_if(text, [](char c) { return c >= 0 && (c < 0x20 || c == 0x7f); });
  if (control != text.end()) return std::unexpected(static_cast<char32_t>(*control));
  return NewTextFont::for_text(text);
}

DetailedRefusal unsupported_text(const std::string& request_id, int index, char32_t character) {
  const std::string description = unshown_character(character);
  auto refused = detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, description,
                                  "editor_request_invalid", request_id, "command.operations");
  refused.detail.set_operation_index(static_cast<std::uint32_t>(index));
  refused.detail.set_domain_reason("unsupported_text");
  refused.detail.set_public_description(description);
  return refused;
}

// The 0-based index of "page-N" within `page_count` pages.
std::optional<std::uint32_t> page_index(const std::string& page_id, std::uint32_t page_count) {
  constexpr std::string_view prefix = "page-";
  if (!page_id.starts_with(prefix)) return std::nullopt;
  std::uint32_t number = 0;
  const char* first = page_id.data() + prefix.size();
  const char* last = page_id.data() + page_id.size();
  // The whole rest of the id must be a number from 1 to the page count: with 3 pages "page-3"
  // gives 2, while "page-", "page-0", "page-4" and "page-2x" give none. A number too large for 32
  // bits fails in from_chars.
  auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || first == last || number == 0 || number > page_count)
    return std::nullopt;
  return number - 1;
}

}  // namespace

std::optional<std::expected<SharedContent, DetailedRefusal>> add_watermark_operations(
    const KeptRevision& base, const v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id) {
  // The empty batch needs its own test, since all_of holds for an empty list.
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
    const std::string& text = operation.watermark_style().text();
    const auto font = watermark_font(text);
    // Pages are resolved first, so an operation with both a bad page and a bad text is refused for
    // the page.
    if (!font) return std::unexpected(unsupported_text(request_id, index, font.error()));
    auto marked = add_text_watermark(bytes, pages, text, *font);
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
