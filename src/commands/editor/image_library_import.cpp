#include "commands/editor/image_library_import.hpp"

#include <system_error>
#include <utility>

#include "base/ascii_case.hpp"
#include "base/image_signatures.hpp"
#include "base/utf8.hpp"
#include "platform/platform_errors.hpp"
#include "platform/publish_new_file.hpp"
#include "platform/read_file_if_present.hpp"

namespace wendle::commands {
namespace {

namespace fs = std::filesystem;

// The file name's text after its last ".", in lower case, "jpeg" as "jpg"; empty when there is
// none or it is not UTF-8 text.
std::string image_extension(const fs::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return {};
  extension.erase(0, 1);
  if (!base::is_valid_utf8(extension)) return {};
  extension = base::ascii_lowercase(std::move(extension));
  return extension == "jpeg" ? "jpg" : extension;
}

bool has_signature(std::string_view bytes, std::string_view extension) {
  return bytes.starts_with(extension == "png" ? base::kPngSignature : base::kJpegSignature);
}

bool is_regular(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

}  // namespace

base::Result<PickedImage> read_picked_image(std::string_view image_path) {
  // A NUL would cut the path the system sees short of the one checked here.
  if (image_path.empty() || image_path.find('\0') != std::string_view::npos)
    return base::fail(kEditorImageFileUnavailable);
  const fs::path path(image_path);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return base::fail(kEditorImageFileUnavailable, error.message());
  std::string extension = image_extension(path);
  if (!path.is_absolute() || !fs::is_regular_file(status) ||
      (extension != "png" && extension != "jpg"))
    return base::fail(kEditorImageFileInvalid);
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return base::fail(kEditorImageFileUnavailable, error.message());
  if (size == 0 || size > kImageFileMaxBytes) return base::fail(kEditorImageFileSizeInvalid);

  auto read = platform::read_file_if_present(path, kImageFileMaxBytes);
  // A file that grew past the limit since its size was read no longer matches that size.
  if (!read && read.error().code == platform::kFileTooLarge)
    return base::fail(kEditorImageFileInvalid);
  if (!read || !*read) return base::fail(kEditorImageFileUnavailable);
  std::string bytes = std::move(**read);
  if (bytes.size() != size || !has_signature(bytes, extension))
    return base::fail(kEditorImageFileInvalid);
  return PickedImage{std::move(bytes), std::move(extension)};
}

base::Result<bool> place_library_image(const fs::path& library_file, std::string_view bytes) {
  if (is_regular(library_file)) return false;
  auto placed = platform::publish_new_file(library_file, bytes);
  if (!placed && placed.error().code == platform::kNewFileNotWritten)
    return base::fail(kEditorImageImportFailed, std::move(placed.error().detail));
  if (!placed) {
    // The sidecar may have placed the same bytes meanwhile: theirs, and this import's result.
    if (is_regular(library_file)) return false;
    return base::fail(kEditorImageImportFailed, std::move(placed.error().detail));
  }
  return *placed == platform::PublishOutcome::published;
}

}  // namespace wendle::commands
