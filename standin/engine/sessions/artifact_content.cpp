/*
 * Supplies the bytes of a revision behind one interface of size and ranged read, in three forms:
 * held in memory, computed from the position, or a base with text after it. The factory functions
 * at the end are how other code gets them, as shared pointers to const. Hashing and whole copies
 * are built on the ranged read, so they work the same for each form. Reads don't check their
 * range; the caller keeps it within the size.
 */
#include "standin/engine/sessions/artifact_content.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/sha256.hpp"

namespace wendle::standin {
namespace {

class StoredContent final : public ArtifactContent {
 public:
  explicit StoredContent(std::string bytes)
      : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  std::uint64_t size() const override { return bytes_->size(); }
  void read(std::uint64_t offset, std::span<char> out) const override {
    std::memcpy(out.data(), bytes_->data() + offset, out.size());
  }
  std::shared_ptr<const std::string> kept_bytes() const override { return bytes_; }

 private:
  std::shared_ptr<const std::string> bytes_;
};

// splitmix64: a cheap mixing function, so that every 8-byte word of a generated document can be
// made on its own from its index.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

class GeneratedContent final : public ArtifactContent {
 public:
  explicit GeneratedContent(std::uint64_t size) : size_(size), seed_(mix(size)) {}
  std::uint64_t size() const override { return size_; }
  void read(std::uint64_t offset, std::span<char> out) const override {
    std::size_t done = 0;
    while (done < out.size()) {
      std::uint64_t position = offset + done;
      // Each word depends only on the seed and its index, so a range reads the same however it is
      // split. Position 13 lies in word 1 with 5 bytes to skip, so this round gives at most 3
      // bytes, and later rounds start on a word boundary.
      std::uint64_t word = mix(seed_ ^ (position / 8));
      unsigned skip = static_cast<unsigned>(position % 8);
      std::size_t take = std::min<std::size_t>(8 - skip, out.size() - done);
      for (std::size_t i = 0; i < take; ++i) {
        // Shifting takes the lowest byte first, which makes the bytes independent of the machine's
        // byte order.
        out[done + i] = static_cast<char>((word >> ((skip + i) * 8)) & 0xff);
      }
      done += take;
    }
  }

 private:
  std::uint64_t size_;
  std::uint64_t seed_;
};

// The base may be of any form, itself an appended one too; a read of its part is handed on to it.
class AppendedContent final : public ArtifactContent {
 public:
  AppendedContent(SharedContent base, std::string suffix)
      : base_(std::move(base)), suffix_(std::move(suffix)) {}
  std::uint64_t size() const override { return base_->size() + suffix_.size(); }
  void read(std::uint64_t offset, std::span<char> out) const override {
    std::uint64_t base_size = base_->size();
    std::size_t from_base = 0;
    if (offset < base_size) {
      from_base = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), base_size - offset));
      base_->read(offset, out.first(from_base));
    }
    if (from_base < out.size()) {
      // Can't go below zero: either the offset is already past the base, or the base part ended
      // exactly at its end. With a base of 100 bytes, reading 25 from offset 90 takes 10 from the
      // base and 15 from suffix offset 0; reading from offset 105 starts at suffix offset 5.
      std::uint64_t suffix_offset = offset + from_base - base_size;
      std::memcpy(out.data() + from_base, suffix_.data() + suffix_offset, out.size() - from_base);
    }
  }

 private:
  SharedContent base_;
  std::string suffix_;
};

}  // namespace

const std::string& ArtifactContent::sha256() const {
  // Concurrent first callers wait here for one computation. If a read throws, the flag stays unset
  // and the next call tries again.
  std::call_once(digest_once_, [this] {
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<char> piece(kPiece);
    base::Sha256 hasher;
    for (std::uint64_t offset = 0; offset < size(); offset += kPiece) {
      // The last piece may be shorter: 2.5 MiB is hashed as two pieces of 1 MiB and one of half
      // that. Empty content skips the loop and gets the digest of no bytes.
      auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size() - offset));
      read(offset, std::span<char>(piece.data(), length));
      hasher.update(std::string_view(piece.data(), length));
    }
    digest_ = hasher.finish();
  });
  return digest_;
}

SharedContent stored_content(std::string bytes) {
  return std::make_shared<StoredContent>(std::move(bytes));
}

SharedContent generated_content(std::uint64_t size) {
  return std::make_shared<GeneratedContent>(size);
}

SharedContent appended_content(SharedContent base, std::string suffix) {
  return std::make_shared<AppendedContent>(std::move(base), std::move(suffix));
}

std::shared_ptr<const std::string> whole_bytes(const ArtifactContent& content) {
  // Appended content keeps no whole bytes, even over a base that does, so it is copied.
  if (auto kept = content.kept_bytes()) return kept;
  return std::make_shared<const std::string>(all_bytes(content));
}

std::string all_bytes(const ArtifactContent& content) {
  std::string bytes(content.size(), '\0');
  content.read(0, bytes);
  return bytes;
}

}  // namespace wendle::standin
