/*
 * Gives one view of bytes held either in received slices or in an owned vector, as a list of runs
 * with their total size.
 */
#include "editor/calls/piece_bytes.hpp"

#include <cstring>
#include <utility>

namespace wendle::editor::calls {

PieceBytes::PieceBytes(protocol::ReceivedSlices slices, std::vector<Run> runs)
    : slices_(std::move(slices)), runs_(std::move(runs)) {
  for (const Run run : runs_) size_ += run.size();
}

PieceBytes::PieceBytes(std::vector<std::uint8_t> bytes) : owned_(std::move(bytes)) {
  size_ = owned_.size();
  // Points into owned_, since the parameter has been moved from. An empty vector adds no run,
  // which keeps the promise that no run is empty.
  if (size_ > 0) runs_.emplace_back(owned_.data(), owned_.size());
}

void PieceBytes::copy_to(std::uint8_t* out) const {
  for (const Run run : runs_) {
    std::memcpy(out, run.data(), run.size());
    out += run.size();
  }
}

}  // namespace wendle::editor::calls
