/*
 * Looks a font asset up in the shared library and turns a failed lookup into the refusal an
 * editing request returns.
 */
#include "standin/engine/editing/editing_font_check.hpp"

#include "standin/engine/assets/resource_assets.hpp"

namespace wendle::standin {

std::optional<DetailedRefusal> font_asset_refusal(const std::string& asset_id,
                                                  const std::string& request_id,
                                                  const std::string& field) {
  auto font = library_asset(AssetFolder::fonts, asset_id);
  if (font) return std::nullopt;
  // Only INVALID_ARGUMENT counts as malformed; every other failure is reported as not found,
  // keeping the lookup's own status code and message.
  const bool malformed = font.error().error_code() == grpc::StatusCode::INVALID_ARGUMENT;
  return detailed_refusal(font.error().error_code(), font.error().error_message(),
                          malformed ? "editor_asset_invalid" : "editor_asset_not_found", request_id,
                          field);
}

}  // namespace wendle::standin
