// The plain grpc++ client's save of an artifact, the peer of the shell's saves: every piece of the
// stream written to a temporary file beside the target as it arrives, the file synced, then
// renamed over the target.
#pragma once

#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::bench {

// The bytes saved, or 0 on any failure (the temporary file is then removed).
inline std::uint64_t save_with_stub(grpc::ClientReader<kelvor::sidecar::v2::ArtifactChunk>& reader,
                                    const std::filesystem::path& target) {
  const std::filesystem::path temp = target.parent_path() / ".peer-export.tmp";
  platform::UniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return 0;
  kelvor::sidecar::v2::ArtifactChunk chunk;
  std::uint64_t bytes = 0;
  bool written = true;
  while (reader.Read(&chunk)) {
    if (!chunk.has_data()) continue;
    written = written && platform::write_all(file.get(), chunk.data().content()).has_value();
    bytes += chunk.data().content().size();
  }
  const bool complete = reader.Finish().ok() && written && ::fsync(file.get()) == 0;
  file.reset();
  if (!complete || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::filesystem::remove(temp);
    return 0;
  }
  return bytes;
}

}  // namespace wendle::bench
