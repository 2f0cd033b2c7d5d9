// The file streams of a produced Word file (ConversionService.ConfirmFile) and of an agent extract
// (AgentService.ConfirmExtract), as their routes read them and their commands write them: messages
// of ResourceChunk, each a 16-bit little-endian length and that many bytes of the chunk's encoding,
// checked as the whole object of the route's snapshot; the bytes of a stream that passes are then
// written to a file through the export writer, over an earlier file when the first byte is odd.
// A stream that passes must give exactly the bytes its metadata's digest names, and the file must
// hold them with nothing else left beside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_budget.hpp"
#include "base/sha256.hpp"
#include "editor/sidecar/byte_stream_collector.hpp"
#include "editor/sidecar/export_files.hpp"
#include "fuzz_input.hpp"
#include "protocol/messages/all.hpp"
#include "received_chunk.hpp"

namespace {

using namespace wendle;
namespace fs = std::filesystem;
namespace v2 = protocol::v2;

// The folder the files are written in, made once for the run and removed at its end.
struct WriteFolder {
  fs::path path;
  WriteFolder() {
    std::string name = (fs::temp_directory_path() / "file-stream-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path = name;
  }
  ~WriteFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& write_folder() {
  static const WriteFolder folder;
  return folder.path;
}

// The messages of `stream`; the digest the first metadata announces is kept in `announced`.
editor::sidecar::ChunkSource<v2::ResourceChunk> chunks_of(std::span<const std::uint8_t>& stream,
                                                          std::optional<std::string>& announced) {
  using Received = editor::calls::ByteChunk<v2::ResourceChunk>;
  return [&]() -> base::Result<std::optional<Received>> {
    const auto message = fuzz::take_message(stream);
    if (!message) return std::nullopt;
    auto chunk = fuzz::received_chunk<v2::ResourceChunk>(*message);
    if (!chunk) return base::fail(std::move(chunk.error()));
    if (chunk->part.index() == Received::kMetadata && !announced)
      announced = std::get<Received::kMetadata>(chunk->part).sha256;
    return std::move(*chunk);
  };
}

std::vector<std::uint8_t> file_content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_and_check(const std::vector<std::uint8_t>& bytes, bool over_earlier_file) {
  const fs::path target = write_folder() / "produced.docx";
  if (over_earlier_file) std::ofstream(target, std::ios::binary) << "an earlier file";
  auto written = editor::sidecar::write_export_file(target, bytes);
  // A write the file system refuses (a full disk) is not the reader's fault.
  if (written) {
    if (*written != bytes.size() || file_content(target) != bytes) __builtin_trap();
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(write_folder())) ++entries;
  if (entries != ((written || over_earlier_file) ? 1U : 0U)) __builtin_trap();
  fs::remove(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> stream{data, size};
  if (stream.empty()) return 0;
  const bool over_earlier_file = fuzz::take_choice(stream, 2) == 1;
  // The routes ask for the whole file of the snapshot they were called on.
  editor::sidecar::ByteStreamIdentity identity;
  identity.snapshot = v2::SnapshotRef{.session_id = "s1", .artifact_revision_id = "r1"};
  // A budget far below what a stream may announce, so that an announced length is never taken on
  // trust.
  auto budget = std::make_shared<base::ByteBudget>(1 << 20);
  std::optional<std::string> announced;
  auto bytes = editor::sidecar::check_byte_chunks(chunks_of(stream, announced), identity, budget);
  if (budget->available() != budget->capacity()) __builtin_trap();
  if (!bytes) return 0;
  if (bytes->empty() || announced != base::sha256_hex(*bytes)) __builtin_trap();
  write_and_check(*bytes, over_earlier_file);
  return 0;
}
