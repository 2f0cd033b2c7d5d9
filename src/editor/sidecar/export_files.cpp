#include "editor/sidecar/export_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/export_temp_names.hpp"
#include "editor/sidecar/output_names.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/temp_file_guard.hpp"
#include "platform/fd_io.hpp"
#include "platform/publish_without_replacing.hpp"
#include "platform/start_writeback.hpp"

namespace wendle::editor::sidecar {
namespace {

struct WriteCodes {
  std::string_view default_stem;
  std::string_view directory_missing;
  std::string_view temp_create_failed;
  std::string_view write_failed;
  std::string_view replace_failed;
};

constexpr WriteCodes kDocumentCodes{"document", kExportDirectoryMissing, kExportTempCreateFailed,
                                    kExportWriteFailed, kExportReplaceFailed};
constexpr WriteCodes kImageCodes{"image", kImageExportDirectoryMissing,
                                 kImageExportTempCreateFailed, kImageExportWriteFailed,
                                 kImageExportReplaceFailed};

// The bytes in a new temporary file in the target's folder, still open and not yet flushed; the
// guard owns the file from its creation on.
[[nodiscard]] base::Result<OpenTempFile> write_beside(const std::filesystem::path& target,
                                                      std::span<const std::uint8_t> bytes,
                                                      const WriteCodes& codes) {
  const std::string& text = target.native();
  const auto parent = is_system_path_text(text) ? parent_of(text) : std::nullopt;
  if (!parent) return base::fail(codes.directory_missing);
  auto name = fresh_export_temp_name(temp_stem_of(text, codes.default_stem));
  if (!name) return base::fail(codes.temp_create_failed, name.error().code);
  auto file = create_temp_file(std::filesystem::path{*parent} / *name);
  if (!file) return base::fail(codes.temp_create_failed, file.error().code);
  const std::string_view contents{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  if (auto written = platform::write_all(file->fd.get(), contents); !written)
    return base::fail(codes.write_failed, written.error().code);
  return std::move(*file);
}

// Flushes a written temporary file to the disk and closes it.
[[nodiscard]] base::Result<TempFileGuard> flush_and_close(OpenTempFile file,
                                                          const WriteCodes& codes) {
  if (::fsync(file.fd.get()) != 0)
    return base::fail(codes.write_failed, platform::system_error_text(errno));
  file.fd.reset();
  return std::move(file.guard);
}

// The bytes in a new temporary file in the target's folder, flushed and closed.
[[nodiscard]] base::Result<TempFileGuard> stage_beside(const std::filesystem::path& target,
                                                       std::span<const std::uint8_t> bytes,
                                                       const WriteCodes& codes) {
  auto file = write_beside(target, bytes, codes);
  if (!file) return base::fail(file.error());
  return flush_and_close(std::move(*file), codes);
}

[[nodiscard]] base::Result<std::uint64_t> write_replacing(const std::filesystem::path& target,
                                                          std::span<const std::uint8_t> bytes,
                                                          const WriteCodes& codes) {
  auto staged = stage_beside(target, bytes, codes);
  if (!staged) return base::fail(staged.error());
  if (std::rename(staged->path().c_str(), target.c_str()) != 0)
    return base::fail(codes.replace_failed, platform::system_error_text(errno));
  return bytes.size();
}

}  // namespace

base::Result<std::uint64_t> write_export_file(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> bytes) {
  return write_replacing(target, bytes, kDocumentCodes);
}

base::Result<std::uint64_t> write_image_export_file(const std::filesystem::path& target,
                                                    std::span<const std::uint8_t> bytes) {
  return write_replacing(target, bytes, kImageCodes);
}

base::Result<StagedSplitOutput> stage_split_output(const std::filesystem::path& target,
                                                   std::span<const std::uint8_t> bytes) {
  auto file = write_beside(target, bytes, kDocumentCodes);
  if (!file) return base::fail(file.error());
  platform::start_writeback(file->fd.get(), 0, bytes.size());
  return StagedSplitOutput{std::move(*file), target, bytes.size()};
}

base::Result<WrittenOutput> publish_split_output(StagedSplitOutput staged) {
  auto flushed = flush_and_close(std::move(staged.file), kDocumentCodes);
  if (!flushed) return base::fail(flushed.error());
  std::filesystem::path candidate = std::move(staged.target);
  for (;;) {
    auto outcome = platform::publish_without_replacing(flushed->path(), candidate);
    if (!outcome) return base::fail(kExportReplaceFailed, outcome.error().code);
    if (*outcome == platform::PublishOutcome::published)
      return WrittenOutput{std::move(candidate), staged.size};
    auto next = next_page_output_path(candidate);
    if (!next) return base::fail(next.error());
    candidate = std::move(*next);
  }
}

base::Result<WrittenOutput> write_split_output_file(const std::filesystem::path& target,
                                                    std::span<const std::uint8_t> bytes) {
  auto staged = stage_split_output(target, bytes);
  if (!staged) return base::fail(staged.error());
  return publish_split_output(std::move(*staged));
}

}  // namespace wendle::editor::sidecar
