#include "services/telemetry/telemetry_queue.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/read_file_if_present.hpp"
#include "services/telemetry/telemetry_errors.hpp"
#include "services/telemetry/telemetry_folder.hpp"
#include "services/telemetry/write_file_replacing.hpp"

namespace wendle::services::telemetry {
namespace {

namespace fs = std::filesystem;

// Room for a full queue and then some: a larger file is not one this program wrote.
constexpr std::size_t kMaxQueueFileBytes = 4 * kMaxQueueBytes;
// The text around the entries of a queue file: {"events":[ and ]}.
constexpr std::size_t kQueueFrameBytes = 13;

// a - b, held at the limits of the type instead of overflowing.
std::int64_t saturating_difference(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

// The bytes one entry takes inside the queue file's array.
std::size_t written_size(const types::QueueEntry& entry) {
  return types::encode_queue_file({.events = {entry}}).size() - kQueueFrameBytes;
}

}  // namespace

base::Result<types::QueueFile> read_telemetry_queue(const base::Result<fs::path>& app_data_dir) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  auto text = platform::read_file_if_present(*folder / kQueueFileName, kMaxQueueFileBytes);
  if (!text) return base::fail(kQueueReadFailed, std::move(text.error().code));
  if (!*text) return types::QueueFile{};
  auto queue = types::parse_queue_file(**text);
  if (!queue) return base::fail(kQueueInvalid);
  return std::move(*queue);
}

base::Result<> write_telemetry_queue(const base::Result<fs::path>& app_data_dir,
                                     const types::QueueFile& queue) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  return write_file_replacing(*folder / kQueueFileName, types::encode_queue_file(queue),
                              kQueueWriteFailed);
}

std::vector<types::QueueEntry> prune_old_telemetry_entries(std::vector<types::QueueEntry> entries,
                                                           std::int64_t now) {
  std::erase_if(entries, [now](const types::QueueEntry& entry) {
    return saturating_difference(now, entry.queued_at) > kMaxEntryAgeSeconds;
  });
  return entries;
}

std::vector<types::QueueEntry> remove_sent_telemetry_entries(std::vector<types::QueueEntry> entries,
                                                             const std::vector<std::string>& ids) {
  std::erase_if(entries, [&ids](const types::QueueEntry& entry) {
    return std::ranges::find(ids, entry.event_id) != ids.end();
  });
  return entries;
}

void keep_telemetry_queue_bounds(std::vector<types::QueueEntry>& entries) {
  if (entries.size() > kMaxQueueEntries) {
    entries.erase(entries.begin(), entries.end() - kMaxQueueEntries);
  }
  std::vector<std::size_t> sizes;
  sizes.reserve(entries.size());
  for (const auto& entry : entries) sizes.push_back(written_size(entry));

  // One oversized entry would otherwise push every other one out before it went itself.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kQueueFrameBytes + sizes[i] > kMaxQueueBytes) continue;
    if (kept != i) {
      entries[kept] = std::move(entries[i]);
      sizes[kept] = sizes[i];
    }
    ++kept;
  }
  entries.resize(kept);
  sizes.resize(kept);

  // The file's size: the frame, every entry and a comma between each two.
  std::size_t total = std::accumulate(sizes.begin(), sizes.end(), kQueueFrameBytes) +
                      (sizes.empty() ? 0 : sizes.size() - 1);
  std::size_t first = 0;
  while (total > kMaxQueueBytes) {
    total -= sizes[first] + 1;
    ++first;
  }
  entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace wendle::services::telemetry
