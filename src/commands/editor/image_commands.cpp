/*
 * Moves images between picked files, the library, the sidecar and export files. An import places
 * the file in the library first and only then asks the sidecar to measure it, since the sidecar
 * looks for assets in that shared folder; if the question fails, the placing is undone. Byte reads
 * and exports share read_asset_bytes, while the import and the source image command both turn the
 * reply into an asset record. The hold taken from the state keeps imports of the same digest from
 * overlapping.
 */
#include "commands/editor/image_commands.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/sidecar/library_folders.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "base/image_signatures.hpp"
#include "base/sha256.hpp"
#include "commands/editor/image_asset_reads.hpp"
#include "commands/editor/image_library_import.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/export_files.hpp"
#include "editor/sidecar/export_path_checks.hpp"
#include "types/editor_image_asset.hpp"
#include "types/editor_results.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

namespace fs = std::filesystem;

// Counted in bytes, which equals characters here because only ASCII is accepted.
constexpr std::size_t kElementIdMaxBytes = 128;

// Element ids name parts of a page ("page:3:image:1"), so ":" is allowed besides the route id
// characters; it travels in the path as it is.
bool is_element_id(std::string_view id) {
  return !id.empty() && id.size() <= kElementIdMaxBytes && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
  });
}

// The sidecar's reading of a library image: its id, width and height.
base::Result<types::EditorImageAsset> fetch_image_info(const SidecarAccess& sidecar,
                                                       std::string_view asset_id) {
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  return record_reply(fetch_image_asset_info(*client, asset_id, false),
                      &types::parse_editor_image_asset, types::kEditorImageInfoInvalid);
}

// The client is obtained before the id is checked, as the check sits in fetch_image_asset_info; a
// bad id is therefore reported only once there is a client. A reply of the JSON kind becomes an
// error instead of being read as bytes.
base::Result<editor::router::ByteReply> read_asset_bytes(const SidecarAccess& sidecar,
                                                         std::string_view asset_id) {
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto reply = fetch_image_asset_info(*client, asset_id, true);
  if (!reply) return base::fail(std::move(reply.error()));
  auto* bytes = std::get_if<editor::router::ByteReply>(&*reply);
  if (bytes == nullptr) return base::fail(kImageAssetInvalid);
  return std::move(*bytes);
}

// A failed removal is ignored, so that the error the import is about to return stays the one
// reported.
void remove_library_file(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace

JsonResult editor_import_image_file(Application& app, app::EditorSidecarState& state,
                                    std::string image_path) {
  auto image = read_picked_image(image_path);
  if (!image) return base::fail(std::move(image.error()));
  const std::string digest = base::sha256_hex(image->bytes);
  auto folder = app::editor_image_library_dir(app);
  if (!folder) return base::fail(std::move(folder.error()));

  // Held until the answer is settled: no other import of these bytes sees the file between its
  // creation here and its removal after a refusal.
  auto hold = state.image_imports.hold(digest);
  // For digest D the file is D.png or D.jpg, by the checked extension of the picked file, while
  // the asset id asked for below is "image-local-" and D, without an extension.
  const fs::path library_file = *folder / (digest + "." + image->extension);
  auto created = place_library_image(library_file, image->bytes);
  if (!created) return base::fail(std::move(created.error()));
  image->bytes = {};  // up to 20 MiB, no longer needed while the sidecar is asked

  auto asset =
      fetch_image_info(borrow_sidecar(app, state), std::string(kImageAssetPrefix) + digest);
  if (!asset) {
    // True only when this call published the file. One that was already there may back an asset in
    // use, so it stays even though this import fails.
    if (*created) remove_library_file(library_file);
    return base::fail(std::move(asset.error()));
  }
  return record_json(*asset);
}

BytesResult editor_image_bytes(Application& app, app::EditorSidecarState& state,
                               std::string asset_id) {
  return read_asset_bytes(borrow_sidecar(app, state), asset_id);
}

JsonResult editor_source_image_asset(Application& app, app::EditorSidecarState& state,
                                     std::string session_id, std::string element_id) {
  if (auto checked = check_route_id(session_id, kEditorSourceImageInvalid); !checked)
    return base::fail(std::move(checked.error()));
  if (!is_element_id(element_id)) return base::fail(kEditorSourceImageInvalid);
  // Ids from which no path can be built get the same code as ids that fail the checks above.
  auto path = editor::router::session_route_path(session_id, {"images", element_id, "asset"});
  if (!path) return base::fail(kEditorSourceImageInvalid);

  auto answer = route_to_sidecar(borrow_sidecar(app, state),
                                 {.method = "GET", .path = *path, .deadline = kGetDeadline});
  // The reply is parsed and then encoded again, not passed on as it came, so text that does not
  // read as an image asset stops here.
  auto asset = record_reply(std::move(answer), &types::parse_editor_image_asset,
                            types::kEditorSourceImageResponseInvalid);
  if (!asset) return base::fail(std::move(asset.error()));
  return record_json(*asset);
}

JsonResult editor_export_image_asset(Application& app, app::EditorSidecarState& state,
                                     std::string asset_id, std::string output_path) {
  // The output path is judged before the sidecar is asked, so an unusable one costs no read. The
  // export file is written last, once the bytes have passed the signature check.
  auto target = editor::sidecar::validate_image_export_path(output_path);
  if (!target) return base::fail(std::move(target.error()));
  auto bytes = read_asset_bytes(borrow_sidecar(app, state), asset_id);
  if (!bytes) return base::fail(std::move(bytes.error()));
  // A view for the prefix test, without a copy. Its length is the reply's, so bytes shorter than
  // the signature fail the test instead of being read past their end. A JPEG asset is refused, not
  // converted.
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!head.starts_with(base::kPngSignature)) return base::fail(kEditorImageExportFormatInvalid);
  auto written = editor::sidecar::write_image_export_file(*target, *bytes);
  if (!written) return base::fail(std::move(written.error()));
  return record_json(types::EditorExportResult{.file_size = *written});
}

}  // namespace wendle::commands
