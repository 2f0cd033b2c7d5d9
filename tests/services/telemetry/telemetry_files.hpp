// A temporary application data folder for the telemetry tests, with ways to put and read the
// queue file as the service keeps it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_processes.hpp"
#include "services/telemetry/telemetry_folder.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::services::telemetry::testing {

class TelemetryFolder {
 public:
  base::Result<std::filesystem::path> data_dir() const { return temp_.path() / "data"; }
  std::filesystem::path folder() const { return temp_.path() / "data" / kTelemetryFolderName; }
  std::filesystem::path file(const char* name) const { return folder() / name; }

  void put(const char* name, const std::string& text) const {
    std::filesystem::create_directories(folder());
    std::ofstream(file(name), std::ios::binary) << text;
  }
  std::string text(const char* name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void put_queue(const std::vector<types::QueueEntry>& entries) const {
    put(kQueueFileName, types::encode_queue_file({.events = entries}));
  }
  // The queue as the file holds it; empty when it does not read.
  std::vector<types::QueueEntry> queue() const {
    auto queue = types::parse_queue_file(text(kQueueFileName));
    return queue ? queue->events : std::vector<types::QueueEntry>{};
  }
  std::vector<std::string> queued_ids() const {
    std::vector<std::string> ids;
    for (const auto& entry : queue()) ids.push_back(entry.event_id);
    return ids;
  }

 private:
  test::TempDir temp_;
};

// An entry with the id "e<index>", queued at `queued_at`.
inline types::QueueEntry queue_entry(int index, std::int64_t queued_at) {
  return {.event_id = "e" + std::to_string(index),
          .event = "pdf_opened",
          .occurred_at = "2024-05-01T08:30:15Z",
          .properties = {{"pageCount", index}},
          .queued_at = queued_at};
}

}  // namespace wendle::services::telemetry::testing
