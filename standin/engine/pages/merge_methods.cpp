/*
 * Lets a session import PDF files as merge sources, drop them again and merge chosen pages into
 * one output. Import reads the files and then stages them under ids the store issues; a later
 * merge request names those ids, or `current` for the session's own document. `MergePlan` turns
 * that selection into a list of documents and a list of page picks that index into it, which
 * `assemble_document` joins. The result goes into the output store under the session's id.
 */
#include <filesystem>
#include <map>

#include "kelvor/sidecar/v2/pages.pb.h"
#include "standin/engine/pages/page_documents.hpp"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/document_file.hpp"
#include "standin/engine/reading/pdf_document.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The source id that names the session's own document (its snapshot's revision) in a selection.
constexpr std::string_view kCurrentDocument = "current";

// Serves a source listed without pages, a request with no selection set and a selection that comes
// out empty, so the three look the same to the caller.
DetailedRefusal nothing_selected(const v2::OperationContext& context) {
  return detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, "no pages are selected",
                          "editor_request_invalid", context.request_id(), "selection");
}

// Reads every file before staging any, so that a refused import stages nothing.
std::expected<std::vector<StagedFile>, DetailedRefusal> read_merge_files(
    const v2::MergeImportRequest& request) {
  const std::string& request_id = request.context().request_id();
  std::vector<StagedFile> files;
  for (const std::string& path : request.authorized_pdf_paths()) {
    auto bytes = read_document_file(path, request_id, "authorized_pdf_paths");
    if (!bytes) return std::unexpected(bytes.error());
    // Doubles as the test that the bytes are a readable PDF, and has to come before they are moved
    // into the stored content.
    auto pages = pdf_page_count(*bytes);
    if (!pages) {
      return std::unexpected(detailed_refusal(
          grpc::StatusCode::FAILED_PRECONDITION, "the file cannot be read as a PDF",
          "editor_document_unreadable", request_id, "authorized_pdf_paths"));
    }
    files.push_back(StagedFile{path, std::filesystem::path(path).filename().string(), *pages,
                               stored_content(std::move(*bytes))});
  }
  return files;
}

ChangeOutcome<v2::DtoEditorMergeImportResult> import_sources(
    const PageStores& stores, const v2::MergeImportRequest& request) {
  auto files = read_merge_files(request);
  if (!files) return std::unexpected(files.error());
  // Reached once every file has been read, so a refused import with `reset` set also leaves the
  // session's earlier sources staged.
  StagingResult staged = stores.merge_sources->stage(request.context().snapshot().session_id(),
                                                     std::move(*files), request.reset());
  v2::DtoEditorMergeImportResult reply;
  auto& sources = *reply.mutable_sources();
  // Duplicates have no entry here and are reported by name alone; an import of nothing but
  // duplicates succeeds with an empty list of sources.
  for (const MergeSource& source : staged.added) {
    auto& item = *sources.add_items();
    item.set_source_id(source.source_id);
    item.set_name(source.name);
    item.set_page_count(source.page_count);
    item.set_file_size(source.content->size());
  }
  auto& skipped = *reply.mutable_skipped_duplicates();
  for (const std::string& name : staged.skipped_duplicates) skipped.add_items(name);
  return reply_only(std::move(reply));
}

ChangeOutcome<v2::MergeRemoveReply> remove_source(const PageStores& stores,
                                                  const v2::MergeRemoveRequest& request) {
  const auto& context = request.context();
  // Removing the same id twice is refused the second time, as the store then no longer holds it.
  if (!stores.merge_sources->remove(context.snapshot().session_id(), request.source_id())) {
    return std::unexpected(
        detailed_refusal(grpc::StatusCode::NOT_FOUND, "no merge source of this session has that id",
                         "editor_merge_source_not_found", context.request_id(), "source_id"));
  }
  v2::MergeRemoveReply reply;
  reply.set_status("removed");
  return reply_only(std::move(reply));
}

// The documents a merge selection names and the picks of their pages, built one selected page at
// a time.
class MergePlan {
 public:
  // The plan keeps references, so the stores and the request context must outlive it; in
  // `prepare_merge` both belong to the caller's arguments.
  MergePlan(const PageStores& stores, const v2::OperationContext& context)
      : stores_(stores), context_(context) {}

  // Adds page `page` (1-based) of the source.
  std::optional<DetailedRefusal> add_page(const std::string& source_id, std::uint32_t page) {
    auto document = document_of(source_id);
    if (!document) return document.error();
    auto [index, page_count] = *document;
    // Zero is refused by its own test, since `page - 1` below would wrap to 4294967295.
    if (page == 0 || page > page_count) {
      auto refused =
          detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                           "editor_page_out_of_range", context_.request_id(), "selection");
      refused.detail.add_affected_page_numbers(page);
      return refused;
    }
    // Repeats are not filtered: a page selected twice is picked twice, and the picks keep the
    // order of selection.
    picks_.push_back({index, page - 1, 0});
    return std::nullopt;
  }

  // Adds every page of the source.
  std::optional<DetailedRefusal> add_source(const std::string& source_id) {
    auto document = document_of(source_id);
    if (!document) return document.error();
    auto [index, page_count] = *document;
    // Picks are 0-based, so a source of 3 pages adds pages 0, 1 and 2 after the picks already
    // present.
    for (std::uint32_t at = 0; at < page_count; ++at) picks_.push_back({index, at, 0});
    return std::nullopt;
  }

  // Both spans view the plan's vectors, which may reallocate when pages are added, so take them
  // after the selection is complete.
  std::span<const SharedContent> documents() const { return documents_; }
  std::span<const PagePick> picks() const { return picks_; }

 private:
  // The document's index among the plan's documents and its page count.
  std::expected<std::pair<std::size_t, std::uint32_t>, DetailedRefusal> document_of(
      const std::string& source_id) {
    // A source seen before keeps its index, so its content is listed once however often it is
    // named: page 1 of A, page 1 of B and page 2 of A give two documents and picks with indexes 0,
    // 1, 0.
    if (auto known = indexes_.find(source_id); known != indexes_.end()) return known->second;
    std::optional<KeptRevision> found;
    // Tested ahead of the store; the ids the store issues start with `merge-source-`, so none can
    // clash with this one.
    if (source_id == kCurrentDocument) {
      auto current = snapshot_revision(*stores_.sessions, context_);
      if (!current) return std::unexpected(current.error());
      found = std::move(*current);
    } else if (auto source =
                   stores_.merge_sources->find(context_.snapshot().session_id(), source_id)) {
      found = KeptRevision{source->content, source->page_count};
    } else {
      return std::unexpected(detailed_refusal(
          grpc::StatusCode::NOT_FOUND, "no merge source of this session has that id",
          "editor_merge_source_not_found", context_.request_id(), "selection"));
    }
    documents_.push_back(found->content);
    auto entry = std::make_pair(documents_.size() - 1, found->page_count);
    indexes_.emplace(source_id, entry);
    return entry;
  }

  const PageStores& stores_;
  const v2::OperationContext& context_;
  std::vector<SharedContent> documents_;
  std::vector<PagePick> picks_;
  std::map<std::string, std::pair<std::size_t, std::uint32_t>> indexes_;
};

// Fills the plan from the request's selection: pages per source (each listed page; a source must
// list at least one), single pages across sources, or whole sources.
std::optional<DetailedRefusal> select_pages(const v2::MergeOutputRequest& request,
                                            MergePlan& plan) {
  const auto& context = request.context();
  switch (request.selection_case()) {
    case v2::MergeOutputRequest::kSources:
      for (const auto& source : request.sources().sources()) {
        // One source without pages refuses the whole request, even when others list some. An empty
        // list of sources passes here and is caught by `prepare_merge`, which finds no picks.
        if (source.pages().empty()) return nothing_selected(context);
        for (std::uint32_t page : source.pages()) {
          if (auto refused = plan.add_page(source.source_id(), page)) return refused;
        }
      }
      return std::nullopt;
    case v2::MergeOutputRequest::kPages:
      for (const auto& page : request.pages().pages()) {
        if (auto refused = plan.add_page(page.source_id(), page.page())) return refused;
      }
      return std::nullopt;
    case v2::MergeOutputRequest::kSourceIds:
      for (const std::string& source_id : request.source_ids().source_ids()) {
        if (auto refused = plan.add_source(source_id)) return refused;
      }
      return std::nullopt;
    default:
      return nothing_selected(context);
  }
}

ChangeOutcome<v2::PageOutputReply> prepare_merge(const PageStores& stores,
                                                 const v2::MergeOutputRequest& request) {
  const auto& context = request.context();
  MergePlan plan(stores, context);
  if (auto refused = select_pages(request, plan)) return std::unexpected(*refused);
  if (plan.picks().empty()) return std::unexpected(nothing_selected(context));
  auto made = assemble_document(plan.documents(), plan.picks(), context.request_id());
  if (!made) return std::unexpected(made.error());
  PreparedOutput output = stores.outputs->add(context.snapshot().session_id(),
                                              std::move(made->content), made->page_count);
  v2::PageOutputReply reply;
  reply.set_operation("merge");
  reply.set_verification_status("pass");
  add_output_item(reply, output, 1, output.page_count);
  return reply_only(std::move(reply));
}

}  // namespace

// Each handler captures its own copy of `pages`, so the reference a `MergePlan` keeps stays valid
// for the whole call, whatever becomes of the object passed in here.
void add_merge_methods(MethodTable& table, const ChangingStores& changing,
                       const PageStores& pages) {
  add_changing_method<services::PageService, v2::MergeImportRequest,
                      v2::DtoEditorMergeImportResult>(
      table, "ImportMergeSources", changing,
      [pages](const v2::MergeImportRequest& request) { return import_sources(pages, request); });
  add_changing_method<services::PageService, v2::MergeRemoveRequest, v2::MergeRemoveReply>(
      table, "RemoveMergeSource", changing,
      [pages](const v2::MergeRemoveRequest& request) { return remove_source(pages, request); });
  add_changing_method<services::PageService, v2::MergeOutputRequest, v2::PageOutputReply>(
      table, "PrepareMerge", changing,
      [pages](const v2::MergeOutputRequest& request) { return prepare_merge(pages, request); });
}

}  // namespace wendle::standin
