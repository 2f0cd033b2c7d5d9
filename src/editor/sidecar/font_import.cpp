// Copying a checked font into the library under its digest.
#include <cerrno>
#include <system_error>

#include "base/sha256.hpp"
#include "editor/sidecar/font_library.hpp"
#include "platform/fd_io.hpp"
#include "platform/publish_new_file.hpp"
#include "platform/system_font_list.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 1 << 20;

// The whole file, read from the checked descriptor. The file may have changed since the check, so
// the size is checked again on what was read.
base::Result<std::string> read_font_bytes(int fd) {
  std::string bytes;
  while (bytes.size() <= kFontFileMaxBytes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kReadChunk);
    auto read = platform::read_some(fd, std::span<char>(bytes).subspan(at));
    if (!read) return base::fail(kEditorFontFileUnavailable, read.error().code);
    bytes.resize(at + *read);
    if (*read == 0) break;
  }
  if (bytes.empty() || bytes.size() > kFontFileMaxBytes)
    return base::fail(kEditorFontFileSizeInvalid);
  return bytes;
}

bool is_published(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// The bytes under their published name, unless that name was taken meanwhile: by another import
// of the same bytes, which published what this one would have and so is this import's result too,
// or by something that is no font file, which stays as it was.
base::Result<> publish_font(const std::string& bytes, const fs::path& published) {
  auto placed = platform::publish_new_file(published, bytes);
  if (!placed && placed.error().code == platform::kNewFileNotWritten)
    return base::fail(kEditorFontImportWriteFailed, std::move(placed.error().detail));
  if (placed && *placed == platform::PublishOutcome::published) return {};
  if (is_published(published)) return {};
  const std::string reason =
      placed ? platform::system_error_text(EEXIST) : std::move(placed.error().detail);
  return base::fail(std::string(kEditorFontImportPublishFailed) + reason);
}

base::Result<> import_checked_font(CheckedFontFile file, const fs::path& folder) {
  auto bytes = read_font_bytes(file.fd.get());
  if (!bytes) return base::fail(bytes.error());
  file.fd.reset();
  const fs::path published = folder / (base::sha256_hex(*bytes) + "." + file.extension);
  if (is_published(published)) return {};
  return publish_font(*bytes, published);
}

// Whether `path` lies inside `folder`, both already resolved.
bool lies_under(const fs::path& path, const fs::path& folder) {
  auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_at != path.end();
}

// A listed link stands for the file it resolves to, as long as that file lies in one of the
// font folders: fonts installed as links become importable, while a link planted in a font
// folder cannot bring in a file from elsewhere. Anything else stays the listed path, which the
// check then refuses as a link.
fs::path resolve_listed_font(const fs::path& listed, const std::vector<fs::path>& folders) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(listed, error))) return listed;
  const fs::path resolved = fs::canonical(listed, error);
  if (error) return listed;
  for (const fs::path& folder : folders) {
    const fs::path resolved_folder = fs::weakly_canonical(folder, error);
    if (!error && lies_under(resolved, resolved_folder)) return resolved;
  }
  return listed;
}

}  // namespace

base::Result<> import_font_file(const fs::path& path, const fs::path& folder) {
  auto file = validate_font_file(path);
  if (!file) return base::fail(file.error());
  return import_checked_font(std::move(*file), folder);
}

base::Result<> import_font_from_path(const fs::path& font_path, const FontLibraryDir& library_dir) {
  auto file = validate_font_file(font_path);
  if (!file) return base::fail(file.error());
  auto folder = library_dir();
  if (!folder) return base::fail(folder.error());
  return import_checked_font(std::move(*file), *folder);
}

base::Result<> import_system_font(const std::vector<fs::path>& system_folders,
                                  std::string_view font_id, const FontLibraryDir& library_dir) {
  auto found =
      platform::find_system_font_path(platform::list_system_fonts(system_folders), font_id);
  if (!found) return base::fail(kEditorSystemFontNotFound);
  auto folder = library_dir();
  if (!folder) return base::fail(folder.error());
  return import_font_file(resolve_listed_font(*found, system_folders), *folder);
}

}  // namespace wendle::editor::sidecar
