/*
 * Answers an image extraction by storing a tiny fixed PNG in the app's image folder and returning
 * its asset id and size. The snapshot and element id are checked first, then the folder, and the
 * reply is filled in only after the file is stored, so a refused call leaves it untouched.
 */
#include "standin/engine/resources/source_image_method.hpp"

#include <filesystem>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/resources.pb.h"
#include "platform/environment_variable.hpp"
#include "platform/publish_new_file.hpp"
#include "standin/engine/assets/tiny_png.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/snapshot_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
namespace fs = std::filesystem;

// Shared by an unset or empty folder variable and a failed write, so both look the same to the
// caller.
grpc::Status folder_unusable() {
  return refusal(grpc::StatusCode::FAILED_PRECONDITION, "the image folder cannot hold the asset",
                 "editor_asset_not_found");
}

// Writes `bytes` to `folder`/`name` as a new file, so a reader never sees a part of it. The name
// is the content's digest, so a file already there holds the same bytes and stays.
bool store_named(const fs::path& folder, const std::string& name, const std::string& bytes) {
  return platform::publish_new_file(folder / name, bytes).has_value();
}

grpc::Status extract_source_image(const SessionStore& sessions,
                                  const v2::SourceImageRequest& request,
                                  v2::ImageInfoReply& reply) {
  auto kept = kept_snapshot_page_count(sessions, request.snapshot());
  if (!kept) return kept.error();
  // The id only has to be non-empty; which element it names does not affect the result.
  if (request.element_id().empty()) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "no image element named",
                   "editor_request_invalid", {}, "element_id");
  }
  // Read on each call, so a changed variable takes effect without registering the method again.
  auto folder = platform::environment_variable("KELVOR_APP_IMAGE_DIR");
  if (!folder || folder->empty()) return folder_unusable();
  const std::string png = tiny_png_bytes();
  // Equal bytes give an equal digest, so repeated extractions lead to one file name and one asset
  // id.
  const std::string digest = base::sha256_hex(png);
  if (!store_named(fs::path(*folder), digest + ".png", png)) return folder_unusable();
  // The id carries the digest without the ".png" that the file name has.
  reply.set_asset_id("image-local-" + digest);
  reply.set_width(kTinyPngWidth);
  reply.set_height(kTinyPngHeight);
  return grpc::Status::OK;
}

}  // namespace

void add_source_image_method(MethodTable& table, std::shared_ptr<const SessionStore> sessions) {
  table.emplace(path_of<services::ResourceService>("ExtractSourceImage"),
                typed_method<v2::SourceImageRequest, v2::ImageInfoReply>(
                    [sessions](const v2::SourceImageRequest& request, v2::ImageInfoReply& reply) {
                      return extract_source_image(*sessions, request, reply);
                    }));
}

}  // namespace wendle::standin
