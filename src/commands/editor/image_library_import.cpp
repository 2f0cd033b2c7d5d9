#include "commands/editor/image_library_import.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/ascii_case.hpp"
#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "base/utf8.hpp"
#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"
#include "platform/publish_without_replacing.hpp"
#include "platform/read_file_if_present.hpp"
#include "platform/temp_file_guard.hpp"

namespace wendle::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJpegSignature{"\xFF\xD8\xFF", 3};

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
  return bytes.starts_with(extension == "png" ? kPngSignature : kJpegSignature);
}

bool is_regular(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// ".<name>.<16 random hex digits>.importing": every import writes a file of its own, which no
// other import can truncate or rename away.
base::Result<fs::path> temp_path_for(const fs::path& library_file) {
  auto random = base::random_bytes(8);
  if (!random) return base::fail(kEditorImageImportFailed, random.error().code);
  return library_file.parent_path() /
         ("." + library_file.filename().string() + "." + base::to_hex(*random) + ".importing");
}

// The new name is durable once the folder's entry is; a failure only costs that guarantee.
void sync_folder(const fs::path& folder) {
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)::fsync(fd.get());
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
  auto temp_path = temp_path_for(library_file);
  if (!temp_path) return base::fail(temp_path.error());
  // Created with O_CREAT | O_EXCL, which neither follows a link nor opens an existing file; the
  // guard removes it whatever way this ends.
  auto temp = platform::create_temp_file(std::move(*temp_path));
  if (!temp) return base::fail(kEditorImageImportFailed, temp.error().code);
  auto written = platform::write_all(temp->fd.get(), bytes);
  if (!written) return base::fail(kEditorImageImportFailed, written.error().code);
  if (::fsync(temp->fd.get()) != 0)
    return base::fail(kEditorImageImportFailed, platform::system_error_text(errno));
  temp->fd.reset();

  auto published = platform::publish_without_replacing(temp->guard.path(), library_file);
  if (!published) {
    // The sidecar may have placed the same bytes meanwhile: theirs, and this import's result.
    if (is_regular(library_file)) return false;
    return base::fail(kEditorImageImportFailed, published.error().code);
  }
  if (*published == platform::PublishOutcome::name_taken) return false;
  sync_folder(library_file.parent_path());
  return true;
}

}  // namespace wendle::commands
