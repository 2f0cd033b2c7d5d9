// PageService on real PDF files: previews of page edits registered as candidates, their commits
// and the page history, the bookmark summary, extracts and splits kept as outputs, and merges of
// staged files. Every method that carries an OperationContext runs on the changing-call wrapper.
#pragma once

#include <memory>

#include "kelvor/sidecar/v2/pages.pb.h"
#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/pages/merge_source_store.hpp"
#include "standin/engine/pages/output_store.hpp"
#include "standin/engine/sessions/candidate_store.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

struct PageStores {
  std::shared_ptr<SessionStore> sessions;
  std::shared_ptr<CandidateStore> candidates;
  std::shared_ptr<OutputStore> outputs;
  std::shared_ptr<MergeSourceStore> merge_sources;
};

// Adds Preview, Commit, RestoreHistory, GetBookmarks and PrepareOutput.
void add_page_methods(MethodTable& table, const ChangingStores& changing, const PageStores& pages);

// Adds ImportMergeSources, RemoveMergeSource and PrepareMerge.
void add_merge_methods(MethodTable& table, const ChangingStores& changing, const PageStores& pages);

// The revision the context's snapshot names; NOT_FOUND `editor_revision_not_found` when the
// session does not keep it.
std::expected<KeptRevision, DetailedRefusal> snapshot_revision(
    const SessionStore& sessions, const kelvor::sidecar::v2::OperationContext& context);

// A prepared output's item in a PageOutputReply.
void add_output_item(kelvor::sidecar::v2::PageOutputReply& reply, const PreparedOutput& output,
                     std::uint32_t start_page, std::uint32_t end_page);

}  // namespace wendle::standin
