// The library assets the engine reads for ReadResource: fonts from the shared font library
// folder (`KELVOR_APP_FONT_DIR`) and images from the run's image folder (`KELVOR_APP_IMAGE_DIR`),
// named by checked asset ids, never by paths.
#pragma once

#include <grpcpp/grpcpp.h>

#include <expected>
#include <string>

#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

enum class AssetFolder { fonts, images };

// The bytes of the asset "font-local-<64 hex>" (the file "<hex>.ttf", ".otf", ".ttc" or ".otc")
// or "image-local-<64 hex>" (the file "<hex>.png" or ".jpg"), the digits taken in lower case.
// Refusals: INVALID_ARGUMENT "editor_asset_invalid" for an id of another shape,
// NOT_FOUND "editor_asset_not_found" when the folder is not set or holds no such file.
std::expected<SharedContent, grpc::Status> library_asset(AssetFolder folder,
                                                         const std::string& asset_id);

}  // namespace wendle::standin
