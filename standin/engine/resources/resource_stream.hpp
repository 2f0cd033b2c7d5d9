// ResourceService.ReadResource as a byte stream (byte_stream_call.hpp) whose metadata echoes the
// request's snapshot and, for a preview, the candidate's revision: a library font or image by its
// asset id (resource_assets.hpp), a preview's candidate document, a prepared page output, an
// annotation view (the engine keeps no annotations, so every view is the document it is made of)
// a merge thumbnail (every page drawn as the same one-pixel PNG) and a layer view: under the
// session's current view revision, the snapshot's document (or a layer candidate of it) with a
// comment line naming which layers the view shows.
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/layers/optional_content_store.hpp"
#include "standin/engine/pages/merge_source_store.hpp"
#include "standin/engine/pages/output_store.hpp"
#include "standin/engine/sessions/candidate_store.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// What ReadResource reads besides the library folders.
struct ResourceStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<const CandidateStore> candidates;
  std::shared_ptr<const OutputStore> outputs;
  std::shared_ptr<const MergeSourceStore> merge_sources;
  std::shared_ptr<const OptionalContentStore> views;
};

// Adds ReadResource.
void add_resource_stream(MethodTable& table, ResourceStores stores);

}  // namespace wendle::standin
