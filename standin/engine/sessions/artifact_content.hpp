// The bytes of one immutable artifact revision. A revision is read in ranges while it streams, so
// a large one never has to be held whole: its bytes may be kept, generated from a seed, or made of
// an earlier revision with text appended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace wendle::standin {

// What the engine reads from one content's bytes (see `ArtifactContent::reading`), as far as the
// bytes themselves need to know it.
class ContentReading {
 public:
  virtual ~ContentReading() = default;
  // The bytes are worked on: a reader of them is made ready now, so that the session's next read
  // does not wait for one to open. Called by a holder of the content, which it may read.
  virtual void make_ready() = 0;
};

class ArtifactContent {
 public:
  virtual ~ArtifactContent() = default;

  virtual std::uint64_t size() const = 0;
  // Copies the bytes [offset, offset + out.size()) into `out`; the range lies within size().
  virtual void read(std::uint64_t offset, std::span<char> out) const = 0;
  // All the bytes, where the content keeps them whole in memory (a file read in), shared so that a
  // reader may hold them past the content's life; none for content made on demand.
  virtual std::shared_ptr<const std::string> kept_bytes() const { return nullptr; }

  // The SHA-256 of all the bytes as 64 lower-case hexadecimal characters, computed once, on the
  // first call, by reading the content in pieces.
  const std::string& sha256() const;

  // What the engine reads from these bytes (the documents it opens on them, the page models it
  // derives), made from the content on the first call and kept as long as the content lives. A
  // revision never changes, so neither does its reading. One kind of reading per content.
  template <class Reading>
  Reading& reading() const {
    std::call_once(reading_once_, [this] {
      reading_ = std::make_shared<Reading>(*this);
      made_reading_.store(reading_.get(), std::memory_order_release);
    });
    return *static_cast<Reading*>(reading_.get());
  }

  // Whether a session works on these bytes now: they are its current revision, the revision its
  // undo or redo reaches next, or the candidate of its latest preview (which a commit makes
  // current). Their reading keeps a reader ready while they are, and lets its readers go once they
  // have been idle a while when they are not. Each mark is taken back by an unmark; bytes may be
  // worked on by several at once.
  void mark_worked_on() const { worked_on_.fetch_add(1, std::memory_order_relaxed); }
  void unmark_worked_on() const { worked_on_.fetch_sub(1, std::memory_order_relaxed); }
  bool worked_on() const { return worked_on_.load(std::memory_order_relaxed) > 0; }
  // Bytes read before and worked on again get a reader ready (see `ContentReading::make_ready`);
  // bytes never read are read when first asked for. The caller holds the content.
  void make_reading_ready() const {
    if (ContentReading* made = made_reading_.load(std::memory_order_acquire)) made->make_ready();
  }

 private:
  mutable std::once_flag digest_once_;
  mutable std::string digest_;
  // Before the reading, which looks at it while it goes.
  mutable std::atomic<int> worked_on_ = 0;
  mutable std::once_flag reading_once_;
  mutable std::shared_ptr<ContentReading> reading_;
  mutable std::atomic<ContentReading*> made_reading_ = nullptr;
};

using SharedContent = std::shared_ptr<const ArtifactContent>;

SharedContent stored_content(std::string bytes);

// All the bytes of `content`, for the readers that need a revision whole (qpdf reads from memory).
std::string all_bytes(const ArtifactContent& content);

// The same, shared: the content's own bytes where it keeps them whole, else a copy made now. A
// revision of a long document is megabytes, which a copy for every reader took milliseconds over.
std::shared_ptr<const std::string> whole_bytes(const ArtifactContent& content);

// `size` bytes that depend only on the size: the same size always gives the same bytes, so two
// runs of a test see the same document. Any range is made on demand.
SharedContent generated_content(std::uint64_t size);

// The bytes of `base` followed by `suffix`.
SharedContent appended_content(SharedContent base, std::string suffix);

}  // namespace wendle::standin
