// ResourceService.ExtractSourceImage: the image element of a kept revision becomes an image asset
// of the run's image folder (`KELVOR_APP_IMAGE_DIR`), where ReadResource finds it. The engine does
// not read page contents, so every element gives the same small PNG, stored under the name its
// bytes give ("<sha256>.png") and answered as "image-local-<sha256>" with its pixel size.
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// Refusals: those of a read on an unknown session or revision; INVALID_ARGUMENT
// `editor_request_invalid` (field "element_id") for an empty element id; FAILED_PRECONDITION
// `editor_asset_not_found` when there is no image folder to hold the asset or it cannot be written.
void add_source_image_method(MethodTable& table, std::shared_ptr<const SessionStore> sessions);

}  // namespace wendle::standin
