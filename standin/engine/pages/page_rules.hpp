// The stand-in's rules for page operations on a document of a given page count and outline: which
// pages a page edit, an extract or a split picks, and where the bookmarks of a level split it.
// Page numbers are 1-based, as the page service counts them. Nothing here reads a PDF.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/pages/pdf_outline.hpp"
#include "standin/engine/pages/pdf_pages.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"

namespace wendle::standin {

// A page edit as picks of the document's own pages, with the kind of edit the history names.
struct PageEdit {
  std::string action;
  std::vector<PagePick> picks;
};

// Rotate (90 degrees only: the pages turn clockwise), reorder (a full permutation of the pages),
// delete (some pages, never all of them), duplicate (copies of the listed pages, in their order,
// after `afterPage`) and insert_blank (an empty page of the size of page `afterPage` after it); the
// listed pages must exist and appear once, and `afterPage` must be a page of the document.
// Refused: no command, another operation (INVALID_ARGUMENT `editor_request_invalid` with the
// field), a page outside the document (OUT_OF_RANGE `editor_page_out_of_range` with the pages).
std::expected<PageEdit, DetailedRefusal> page_edit(
    const kelvor::sidecar::v2::EditorPageMutationRequestChoice& command, std::uint32_t page_count,
    const std::string& request_id);

// What a page output makes: its operation ("extract" or "split") and the pages of each output.
struct OutputPlan {
  std::string operation;
  std::vector<std::vector<std::uint32_t>> parts;
};

// Extract: one output of the listed pages in their order (repeats kept). Splits cut the document
// into consecutive ranges: every_page one page each; fixed_count `pagesPerFile` pages each (the
// last may hold fewer); boundaries after each listed page (ascending, each below the page count;
// none gives the whole document); bookmarks at the pages of the level's bookmarks (see
// `bookmark_starts`; `outline` is the document's); target_size as many pages per output as fit
// `targetBytes` when every page counts `file_size / page_count` bytes (at least one). Refusals as
// for `page_edit`.
std::expected<OutputPlan, DetailedRefusal> output_plan(
    const kelvor::sidecar::v2::EditorPageOutputRequestChoice& command, std::uint32_t page_count,
    std::uint64_t file_size, const OutlinePages& outline, const std::string& request_id);

// The first pages of the files a split at bookmark level `level` (1-based depth) gives: page 1 and
// every later page a bookmark of that level leads to. Empty for a level whose bookmarks split
// nothing (none, or only on page 1), which the document is not split at.
std::vector<std::uint32_t> bookmark_starts(const OutlinePages& outline, std::uint32_t level);

}  // namespace wendle::standin
