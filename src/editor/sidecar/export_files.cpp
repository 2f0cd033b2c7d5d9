/*
 * Writes bytes held in memory to a temporary file in the target's folder, then gives that file its
 * final name in one of two ways. Document and image exports go through write_replacing, which puts
 * it over an existing target. Split outputs are staged first and published later, under the first
 * name that turns out to be free. Both routes keep the order create, write, flush, name, and an
 * early return drops the object that holds the temporary file.
 */
#include "editor/sidecar/export_files.hpp"

#include <string>
#include <string_view>

#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/export_temp_names.hpp"
#include "editor/sidecar/output_names.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "platform/fd_io.hpp"
#include "platform/file_permissions.hpp"
#include "platform/file_replacement.hpp"
#include "platform/publish_without_replacing.hpp"

namespace wendle::editor::sidecar {
namespace {

// The fallback stem and the per-step error codes, which are all that differs between document and
// image exports. The views own nothing, so they must point at text that lives as long as the
// program.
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

// The temporary path of a write to `target`: in the target's folder, under a fresh name.
[[nodiscard]] base::Result<std::filesystem::path> temp_path_beside(
    const std::filesystem::path& target, const WriteCodes& codes) {
  const std::string& text = target.native();
  // A bare "report.pdf" has no parent here, so it is refused rather than written to the working
  // directory. A target with a NUL byte gets the same code.
  const auto parent = is_system_path_text(text) ? parent_of(text) : std::nullopt;
  if (!parent) return base::fail(codes.directory_missing);
  auto name = fresh_export_temp_name(temp_stem_of(text, codes.default_stem));
  if (!name) return base::fail(codes.temp_create_failed, name.error().code);
  // Staying in the target's folder keeps both names on one file system, which a rename needs.
  return std::filesystem::path{*parent} / *name;
}

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

[[nodiscard]] base::Result<std::uint64_t> write_replacing(const std::filesystem::path& target,
                                                          std::span<const std::uint8_t> bytes,
                                                          const WriteCodes& codes) {
  auto temp_path = temp_path_beside(target, codes);
  if (!temp_path) return base::fail(temp_path.error());
  auto replacement = platform::FileReplacement::begin(target, std::move(*temp_path));
  if (!replacement) return base::fail(codes.temp_create_failed, replacement.error().code);
  if (auto written = platform::write_all(replacement->fd(), text_of(bytes)); !written)
    return base::fail(codes.write_failed, written.error().code);
  // Must come before replace_target: if the name moved first, a power loss could leave the
  // target's name on an empty or partial file, with the old content gone.
  if (auto finished = replacement->finish_writing(); !finished)
    return base::fail(codes.write_failed, finished.error().code);
  if (auto replaced = replacement->replace_target(); !replaced)
    return base::fail(codes.replace_failed, replaced.error().code);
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
  // Split outputs report the document codes, and "document" is their fallback stem too.
  auto temp_path = temp_path_beside(target, kDocumentCodes);
  if (!temp_path) return base::fail(temp_path.error());
  auto file = platform::create_temp_file(std::move(*temp_path));
  if (!file) return base::fail(kExportTempCreateFailed, file.error().code);
  if (auto written = platform::write_all(file->fd.get(), text_of(bytes)); !written)
    return base::fail(kExportWriteFailed, written.error().code);
  // A split output is always a new file of the user's.
  platform::give_new_file_mode(file->fd.get());
  // Closing here means that a batch of staged files holds no descriptors open while it waits to be
  // published.
  if (auto synced = file->sync_and_close(); !synced)
    return base::fail(kExportWriteFailed, synced.error().code);
  return StagedSplitOutput{std::move(*file), target, bytes.size()};
}

base::Result<WrittenOutput> publish_split_output(StagedSplitOutput staged) {
  std::filesystem::path candidate = std::move(staged.target);
  // Ends when a name is taken, when publishing fails, or when next_page_output_path has no further
  // name to give. `staged` is held by value, so its temporary file stays owned through every
  // round.
  for (;;) {
    // Finding the name taken is an outcome of the publishing call itself. A separate existence
    // test before it would leave a gap in which another program could create the file.
    auto outcome = platform::publish_without_replacing(staged.file.guard.path(), candidate);
    if (!outcome) return base::fail(kExportReplaceFailed, outcome.error().code);
    if (*outcome == platform::PublishOutcome::published)
      return WrittenOutput{std::move(candidate), staged.size};
    // Counts on from the name just refused, not from the first target, so no round tries the same
    // name again.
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
