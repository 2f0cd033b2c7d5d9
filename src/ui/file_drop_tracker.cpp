#include "ui/file_drop_tracker.hpp"

#include <glib.h>

#include <memory>
#include <string_view>

namespace wendle::ui {

void FileDropTracker::moved(std::uintptr_t drag) {
  if (drag != drag_ || delivered_) start(drag);
}

std::optional<FileDropTracker::Paths> FileDropTracker::data_received(std::uintptr_t drag,
                                                                     Paths paths) {
  if (drag != drag_) start(drag);
  // A drag's data may be asked for more than once; the first answer is the drag's list.
  if (!paths_) paths_ = std::move(paths);
  return dropped_ ? deliver() : std::nullopt;
}

std::optional<FileDropTracker::Paths> FileDropTracker::dropped(std::uintptr_t drag) {
  if (drag != drag_) start(drag);
  dropped_ = true;
  return paths_ ? deliver() : std::nullopt;
}

void FileDropTracker::start(std::uintptr_t drag) {
  drag_ = drag;
  paths_.reset();
  dropped_ = false;
  delivered_ = false;
}

std::optional<FileDropTracker::Paths> FileDropTracker::deliver() {
  if (delivered_) return std::nullopt;
  delivered_ = true;
  return *paths_;
}

FileDropTracker::Paths local_paths_from_uris(std::span<const std::string> uris) {
  FileDropTracker::Paths paths;
  for (const auto& uri : uris) {
    // Only local files: g_filename_from_uri refuses other schemes; a named host must be this one.
    char* host_name = nullptr;
    std::unique_ptr<char, decltype(&g_free)> name(
        g_filename_from_uri(uri.c_str(), &host_name, nullptr), &g_free);
    std::unique_ptr<char, decltype(&g_free)> host(host_name, &g_free);
    if (!name) continue;
    const std::string_view named = host ? std::string_view(host.get()) : std::string_view();
    if (!named.empty() && named != "localhost" && named != g_get_host_name()) continue;
    paths.emplace_back(name.get());
  }
  return paths;
}

}  // namespace wendle::ui
