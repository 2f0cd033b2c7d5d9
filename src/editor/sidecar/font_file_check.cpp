// validate_font_file: one open of the path, every check on the open descriptor.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "editor/sidecar/font_library.hpp"
#include "platform/fd_io.hpp"
#include "platform/font_file_extension.hpp"

namespace wendle::editor::sidecar {

base::Result<CheckedFontFile> validate_font_file(const std::filesystem::path& path) {
  // Only tells a missing file from a wrong one; nothing below trusts it.
  struct stat followed {};
  if (::stat(path.c_str(), &followed) != 0)
    return base::fail(kEditorFontFileUnavailable, platform::system_error_text(errno));
  auto extension = platform::font_file_extension(path);
  if (!path.is_absolute() || !extension) return base::fail(kEditorFontFileInvalid);

  // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a FIFO put in the file's place from hanging the
  // open, and the descriptor's own status below refuses it.
  platform::UniqueFd fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) {
    const int error = errno;
    if (error == ELOOP) return base::fail(kEditorFontFileInvalid, "a symbolic link");
    return base::fail(kEditorFontFileUnavailable, platform::system_error_text(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return base::fail(kEditorFontFileUnavailable, platform::system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return base::fail(kEditorFontFileInvalid, "not a regular file");
  if (info.st_size < 1 || static_cast<std::uint64_t>(info.st_size) > kFontFileMaxBytes)
    return base::fail(kEditorFontFileSizeInvalid);
  return CheckedFontFile{std::move(fd), std::move(*extension)};
}

}  // namespace wendle::editor::sidecar
