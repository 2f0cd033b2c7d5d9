#include "editor/sidecar/export_artifact_to_file.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/uuid.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/sidecar/artifact_stream.hpp"
#include "editor/sidecar/background_file_writer.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/export_temp_names.hpp"
#include "editor/sidecar/fetch_checked_session.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "platform/file_replacement.hpp"

namespace wendle::editor::sidecar {
namespace {

// Streams the revision into the open file; the number of bytes once the stream ended complete
// with its digest matched and every write finished (a digest that does not match is told before a
// failed last write). The file is neither synced nor closed here.
[[nodiscard]] base::Result<std::uint64_t> download_artifact(const SidecarClient& client,
                                                            const SnapshotReference& snapshot,
                                                            std::chrono::nanoseconds deadline,
                                                            int fd, base::WorkerPool* pool) {
  auto stream = ArtifactStream::open(client, snapshot, deadline);
  if (!stream) return base::fail(stream.error());
  // Declared after the stream, so that it ends first: no write is left in flight once the call
  // is dropped and the caller closes the file.
  BackgroundFileWriter writer{fd, pool};
  std::uint64_t written = 0;
  for (;;) {
    auto piece = stream->next_piece();
    if (!piece) return base::fail(piece.error());
    if (!*piece) break;
    const std::uint64_t size = (*piece)->content.size();
    if (auto handed = writer.write(std::move((*piece)->content)); !handed)
      return base::fail(kExportWriteFailed, handed.error().code);
    written += size;
  }
  auto finished = writer.finish();
  if (auto digest = matches_announced_digest(*stream, finished.sha256); !digest)
    return base::fail(digest.error());
  if (!finished.written) return base::fail(kExportWriteFailed, finished.written.error().code);
  return written;
}

[[nodiscard]] base::Result<std::uint64_t> export_checked(SidecarManagerState& state,
                                                         const SidecarStartSetup& setup,
                                                         std::string_view session_id,
                                                         const std::filesystem::path& target,
                                                         std::chrono::nanoseconds read_deadline) {
  auto client = ensure_sidecar_client(state, setup);
  if (!client) return base::fail(client.error());
  auto snapshot = fetch_checked_session(*client, session_id, std::nullopt);
  if (!snapshot) return base::fail(snapshot.error());
  const std::string& target_text = target.native();
  const auto parent =
      is_system_path_text(target_text) ? parent_of(target_text) : std::optional<std::string_view>{};
  if (!parent) return base::fail(kExportDirectoryMissing);

  auto uuid = base::Uuid::random_v4();
  if (!uuid) return base::fail(kExportTempCreateFailed, uuid.error().code);
  auto file = platform::FileReplacement::begin(
      target, std::filesystem::path{*parent} / artifact_export_temp_name(*uuid));
  if (!file) return base::fail(kExportTempCreateFailed, file.error().code);

  auto written =
      download_artifact(*client, *snapshot, read_deadline, file->fd(), setup.blocking_pool);
  if (!written) return base::fail(written.error());
  if (auto finished = file->finish_writing(); !finished)
    return base::fail(kExportWriteFailed, finished.error().code);
  if (auto current = check_sidecar_instance(*client); !current) return base::fail(current.error());

  // The bytes are those of the revision fetched first: they go in place only while the session
  // is still at it.
  auto again = fetch_checked_session(*client, snapshot->session_id, std::nullopt);
  if (!again) return base::fail(again.error());
  if (*again != *snapshot) return base::fail(kResponseStale);
  if (auto replaced = file->replace_target(); !replaced)
    return base::fail(kExportReplaceFailed, replaced.error().code);
  return *written;
}

}  // namespace

base::Result<std::uint64_t> export_artifact_to_file(SidecarManagerState& state,
                                                    const SidecarStartSetup& setup,
                                                    std::string_view session_id,
                                                    const std::filesystem::path& target,
                                                    std::chrono::nanoseconds read_deadline) {
  auto exported = export_checked(state, setup, session_id, target, read_deadline);
  // Every failure comes before the target is replaced, so a lost connection left it untouched.
  if (!exported && exported.error().code == calls::kSidecarTransportOutcomeUnknown)
    return base::fail(kExportInterrupted, std::move(exported.error().code));
  return exported;
}

}  // namespace wendle::editor::sidecar
