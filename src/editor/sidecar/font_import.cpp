// Copying a checked font into the library under its digest.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "base/sha256.hpp"
#include "editor/sidecar/font_library.hpp"
#include "platform/fd_io.hpp"
#include "platform/system_font_list.hpp"
#include "platform/temp_file_guard.hpp"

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

// ".<digits>.<extension>.<16 random hex digits>.importing": every import writes its own file, so
// no import ever truncates or renames away the bytes of another.
base::Result<fs::path> temp_path_for(const fs::path& published) {
  auto random = base::random_bytes(8);
  if (!random) return base::fail(kEditorFontImportWriteFailed, random.error().code);
  return published.parent_path() /
         ("." + published.filename().string() + "." + base::to_hex(*random) + ".importing");
}

// The rename itself is durable once the folder's entry is; a failure only costs that guarantee.
void sync_folder(const fs::path& folder) {
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)::fsync(fd.get());
}

base::Result<> publish_font(const std::string& bytes, const fs::path& published) {
  auto temp_path = temp_path_for(published);
  if (!temp_path) return base::fail(temp_path.error());
  // Created with O_CREAT | O_EXCL, which never follows a link nor opens an existing file.
  auto temp = platform::create_temp_file(std::move(*temp_path));
  if (!temp) return base::fail(kEditorFontImportWriteFailed, temp.error().code);
  auto written = platform::write_all(temp->fd.get(), bytes);
  if (!written) return base::fail(kEditorFontImportWriteFailed, written.error().code);
  if (::fsync(temp->fd.get()) != 0)
    return base::fail(kEditorFontImportWriteFailed, platform::system_error_text(errno));
  temp->fd.reset();

  if (::rename(temp->guard.path().c_str(), published.c_str()) != 0) {
    const int error = errno;
    // Another import of the same bytes may have published them meanwhile: that is this import's
    // result too. The guard removes the temporary file either way.
    if (is_published(published)) return {};
    return base::fail(std::string(kEditorFontImportPublishFailed) +
                      platform::system_error_text(error));
  }
  sync_folder(published.parent_path());
  return {};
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
