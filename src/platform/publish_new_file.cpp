/*
 * Stages the bytes in a randomly named file beside the target, then tries to give that file the
 * target's name. The guard that stage returns lives until publish_new_file ends, so it spans the
 * failed and name_taken outcomes as well.
 */
#include "platform/publish_new_file.hpp"

#include <string>

#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "platform/fd_io.hpp"
#include "platform/temp_file_guard.hpp"

namespace wendle::platform {
namespace {

[[nodiscard]] base::Result<std::filesystem::path> unique_temp_path(
    const std::filesystem::path& target) {
  // Eight bytes give 16 hex digits. The name stays in the target's folder because neither a rename
  // nor a hard link can cross file systems.
  auto random = base::random_bytes(8);
  if (!random) return base::fail(kNewFileNotWritten, random.error().code);
  return target.parent_path() /
         ("." + target.filename().string() + "." + base::to_hex(*random) + ".importing");
}

// The bytes in a new temporary file beside the target, flushed and closed; the guard owns it.
[[nodiscard]] base::Result<TempFileGuard> stage(const std::filesystem::path& target,
                                                std::string_view bytes) {
  auto path = unique_temp_path(target);
  if (!path) return base::fail(std::move(path.error()));
  auto file = create_temp_file(std::move(*path));
  if (!file) return base::fail(kNewFileNotWritten, std::move(file.error().code));
  if (auto written = write_all(file->fd.get(), bytes); !written)
    return base::fail(kNewFileNotWritten, std::move(written.error().code));
  // Synced before the name is taken, so a crash cannot leave the final name on a file whose bytes
  // never reached storage.
  if (auto synced = file->sync_and_close(); !synced)
    return base::fail(kNewFileNotWritten, std::move(synced.error().code));
  // A member is not moved implicitly on return, hence the std::move.
  return std::move(file->guard);
}

}  // namespace

base::Result<PublishOutcome> publish_new_file(const std::filesystem::path& target,
                                              std::string_view bytes) {
  auto staged = stage(target, bytes);
  if (!staged) return base::fail(std::move(staged.error()));
  auto published = publish_without_replacing(staged->path(), target);
  if (!published) return base::fail(kNewFileNotPublished, std::move(published.error().code));
  return *published;
}

}  // namespace wendle::platform
