#include "app/document_open/opened_file.hpp"

#include <cctype>
#include <system_error>

#include "app/app_errors.hpp"
#include "base/ascii_case.hpp"
#include "platform/platform_errors.hpp"

namespace wendle::app {

bool has_pdf_extension(const std::filesystem::path& path) {
  // extension() is empty for a name such as ".pdf" that only begins with a dot.
  return base::equals_ignoring_ascii_case(path.extension().string(), ".pdf");
}

base::Result<OpenedFile> open_pdf_for_queue(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error || canonical.empty()) return base::fail(kOpenFileNotFound, error.message());

  if (!std::filesystem::is_regular_file(canonical, error)) return base::fail(kOpenInvalidFile);
  if (!has_pdf_extension(canonical)) return base::fail(kOpenInvalidFile);

  // The handle is what stays queued: it must still be the regular file that was checked.
  auto opened = platform::open_regular_file(canonical);
  if (!opened) {
    const bool swapped = opened.error().code == platform::kNotARegularFile;
    return base::fail(swapped ? kOpenInvalidFile : kOpenPermissionDenied, opened.error().code);
  }
  return OpenedFile{std::move(canonical), opened->identity, std::move(opened->fd)};
}

}  // namespace wendle::app
