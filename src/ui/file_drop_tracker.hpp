// Tells a real drop of files on the web view from the rest of a drag. While the pointer moves,
// WebKit asks for the drag's data (so the page can react), and the data arrives with no drop
// having happened; only a drop of the drag whose data we hold delivers its files, once. GTK-free:
// a drag is identified by an opaque number (its context's address).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wendle::ui {

class FileDropTracker {
 public:
  using Paths = std::vector<std::filesystem::path>;

  // The pointer moves over the view. A drag that is new (or follows a delivered one) starts afresh.
  void moved(std::uintptr_t drag);

  // The drag's list of files arrived. Returns them when the drag was dropped already and its
  // files have not been delivered yet.
  std::optional<Paths> data_received(std::uintptr_t drag, Paths paths);

  // The drag was dropped. Returns its files when they have arrived and were not delivered yet.
  std::optional<Paths> dropped(std::uintptr_t drag);

 private:
  void start(std::uintptr_t drag);
  std::optional<Paths> deliver();

  std::uintptr_t drag_ = 0;
  std::optional<Paths> paths_;
  bool dropped_ = false;
  bool delivered_ = false;
};

// The local files among the URIs of a text/uri-list (file: URIs of this host; others skipped).
FileDropTracker::Paths local_paths_from_uris(std::span<const std::string> uris);

}  // namespace wendle::ui
