// The editing service's candidates and their commits, all changing calls: Preview (a batch of
// text edits), PreviewDelete (one element) and PreviewUnicode (a source's characters mapped to a
// text in a library font) register candidates in the store the page and layer previews share;
// Commit takes a candidate of the first two, CommitUnicode one of the third, by its preview id,
// and makes its bytes the session's next revision.
//
// A text preview whose operations are all updates of units the engine derived (see
// `text_unit_edit.hpp`) has the base revision with those units' text rewritten as its bytes; any
// other candidate's bytes are its base's (with those rewrites, when the batch has some) followed
// by a comment line naming the edit, so a reader reads it as it reads the base, and every such
// candidate has a digest of its own. Previews and
// commits need the snapshot to name the current revision (`editor_revision_conflict`); a commit
// also needs the candidate to have been made on it, which it no longer is once anything was
// committed since.
#pragma once

#include <memory>

#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/sessions/candidate_store.hpp"

namespace wendle::standin {

void add_editing_candidates(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<SessionStore> sessions,
                            std::shared_ptr<CandidateStore> candidates);

}  // namespace wendle::standin
