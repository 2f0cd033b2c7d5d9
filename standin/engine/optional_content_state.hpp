// The layer state the engine answers for one page of a revision under a view: the two fixed
// layers with their current and default states, the one configuration whose order lists them,
// one member object per layer on the page, and each member's visibility.
#pragma once

#include <cstdint>
#include <string>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/optional_content_store.hpp"

namespace wendle::standin {

// The target id of the page object that belongs to the fixed layer at `index` on `page`.
std::string layer_target_id(std::uint32_t page, std::size_t index);

kelvor::sidecar::v2::DtoOptionalContentState layer_state(const std::string& revision,
                                                         const LayerView& view, std::uint32_t page);

}  // namespace wendle::standin
