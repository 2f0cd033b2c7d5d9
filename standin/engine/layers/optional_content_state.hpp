// The layer state the engine answers for one page of a revision under a view: the document's
// layers with their current and default states, the default configuration whose order lists
// them, the page's members, and each member's visibility.
#pragma once

#include <cstdint>
#include <string>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/layers/document_layers.hpp"
#include "standin/engine/layers/optional_content_store.hpp"

namespace wendle::standin {

// Whether `layer` is shown under `view`.
bool layer_shown(const DocumentLayer& layer, const LayerView& view);

// The states of every layer of `layers` under `view`, by layer id.
std::map<std::string, bool> shown_states(const DocumentLayers& layers, const LayerView& view);

kelvor::sidecar::v2::DtoOptionalContentState layer_state(const std::string& revision,
                                                         const LayerView& view, std::uint32_t page,
                                                         const DocumentLayers& layers);

}  // namespace wendle::standin
