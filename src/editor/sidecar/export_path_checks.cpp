/*
 * Checks paths and names by their text first and asks the file system only about text that passed,
 * so a relative path causes no system call. Exports share validate_export_target and differ in
 * extension and codes. The answers hold only for the moment of the check: a folder can vanish
 * afterwards, so the later write still has to handle its own failures.
 */
#include "editor/sidecar/export_path_checks.hpp"

#include <sys/stat.h>

#include "base/utf8.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/unicode_text.hpp"

namespace wendle::editor::sidecar {
namespace {

// Counted in bytes after trimming, so 60 two-byte letters already fill it.
inline constexpr std::size_t kBaseNameMaxBytes = 120;

// The kind of what `path` names, links followed; none when it cannot be examined.
[[nodiscard]] bool names_kind(std::string_view path, mode_t kind) {
  struct stat info {};
  // stat needs a terminated string, and `path` may be a view that ends inside a longer one, as a
  // parent folder does. Callers have already ruled out NUL bytes, so the copy is not cut short.
  const std::string text{path};
  return ::stat(text.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

struct TargetCodes {
  std::string_view extension;
  std::string_view must_be_absolute;
  std::string_view wrong_extension;
  std::string_view directory_missing;
};

// For "/tmp/a.PDF" the extension matches "pdf" and "/tmp" is the folder examined; "/tmp/.pdf"
// fails on the extension, as its only dot comes first.
[[nodiscard]] base::Result<std::filesystem::path> validate_export_target(std::string_view path,
                                                                         const TargetCodes& codes) {
  if (!is_absolute_path(path)) return base::fail(codes.must_be_absolute);
  if (!has_extension(path, codes.extension)) return base::fail(codes.wrong_extension);
  const auto parent = parent_of(path);
  if (!parent || !names_kind(*parent, S_IFDIR)) return base::fail(codes.directory_missing);
  return std::filesystem::path{path};
}

}  // namespace

base::Result<std::filesystem::path> validate_export_pdf_path(std::string_view path) {
  return validate_export_target(
      path, {"pdf", kExportPathMustBeAbsolute, kExportPathMustBePdf, kExportDirectoryMissing});
}

base::Result<std::filesystem::path> validate_image_export_path(std::string_view path) {
  return validate_export_target(path, {"png", kImageExportPathMustBeAbsolute,
                                       kImageExportPathMustBePng, kImageExportDirectoryMissing});
}

base::Result<std::filesystem::path> validate_merge_input_path(std::string_view path) {
  if (!is_absolute_path(path) || !names_kind(path, S_IFREG) || !has_extension(path, "pdf"))
    return base::fail(kMergeInputPathInvalid);
  return std::filesystem::path{path};
}

base::Result<std::filesystem::path> validate_page_output_directory(std::string_view path) {
  if (!is_absolute_path(path) || !names_kind(path, S_IFDIR))
    return base::fail(kPageOutputDirectoryInvalid);
  return std::filesystem::path{path};
}

base::Result<std::string> validate_page_output_base_name(std::string_view text) {
  if (!base::is_valid_utf8(text)) return base::fail(kPageOutputBaseNameInvalid);
  const std::string_view name = base::trim_unicode_whitespace(text);
  // Tested after trimming, so " .. " is refused as ".." and a name of spaces alone as empty. A
  // separator would let the name lead into another folder.
  if (name.empty() || name.size() > kBaseNameMaxBytes || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string_view::npos || holds_control_character(name))
    return base::fail(kPageOutputBaseNameInvalid);
  return std::string{name};
}

}  // namespace wendle::editor::sidecar
