// OptionalContentService on the fixed layers of optional_content_store.hpp: ListLayers and
// GetDragLayers read a kept revision under the session's current view; SetView and PreviewUpdate
// carry an OperationContext and run on the changing-call wrapper (receipts, a repeated request id
// answered from the first operation, the script's loseReply and performMs).
//
// SetView checks the current revision and view revision and moves only the view: the artifact
// revision stays. PreviewUpdate registers a layer candidate (the base revision's bytes with a
// comment line naming the change) in the engine's candidate store. GetDragLayers answers one tiny
// PNG per requested group and a background layer without a key, for the current view only.
#pragma once

#include <memory>

#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/layers/optional_content_store.hpp"
#include "standin/engine/sessions/candidate_store.hpp"

namespace wendle::standin {

// `views` is the store the resource reads of layer views share.
void add_optional_content_methods(MethodTable& table, const ChangingStores& changing,
                                  std::shared_ptr<CandidateStore> candidates,
                                  std::shared_ptr<OptionalContentStore> views);

}  // namespace wendle::standin
