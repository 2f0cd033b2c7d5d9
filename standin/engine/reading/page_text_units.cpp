#include "standin/engine/reading/page_text_units.hpp"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <thread>

#include "base/sha256.hpp"
#include "standin/engine/reading/decoded_text_assignment.hpp"
#include "standin/engine/reading/document_reader.hpp"
#include "standin/engine/reading/page_content_walk.hpp"
#include "standin/engine/reading/source_id.hpp"

namespace wendle::standin {
namespace {

// The page's visible area in default user space, normalised so that x0 < x1 and y0 < y1.
PageBox page_area(QPDFPageObjectHelper& page) {
  auto box = page.getCropBox(false, false);
  if (!box.isRectangle()) box = page.getMediaBox(false);
  if (!box.isRectangle()) return {0, 0, 595, 842};
  auto r = box.getArrayAsRectangle();
  return {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
          std::max(r.lly, r.ury)};
}

int page_rotation(QPDFPageObjectHelper& page) {
  auto rotate = page.getAttribute("/Rotate", false);
  if (!rotate.isInteger()) return 0;
  const long long degrees = ((rotate.getIntValue() % 360) + 360) % 360;
  return degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
}

// A source's text: its units' texts in order, a space between two of them.
void fill_source_texts(PageTextModel& model) {
  for (const TextUnit& unit : model.units) {
    std::string& text = model.sources[unit.source_index].text;
    if (!text.empty() && text.back() != ' ' && !unit.text.starts_with(' ')) text.push_back(' ');
    text += unit.text;
  }
}

// The frame of page `number` as the engine's model has it: its visible area's size and its
// rotation. qpdf reports a page it cannot read by throwing.
PageFrame page_frame(QPDFPageObjectHelper& page) {
  const PageBox area = page_area(page);
  return {area.x1 - area.x0, area.y1 - area.y0, page_rotation(page)};
}

// poppler's decoding of a page's text, made on a thread of its own beside qpdf's walk of its
// content: each reads the bytes through a document of its own. Invalid where the reader has no
// decoding (a document poppler cannot read).
using Decoding = std::shared_future<std::vector<DecodedCharacter>>;

// The decoding of page `number` of `frame`, once `before` (another page's decoding of the same
// reader, which reads one page at a time) has ended.
Decoding decoding_of(DocumentReader& reader, std::uint32_t number, const PageFrame& frame,
                     Decoding before = {}) {
  const DecodedDocument* decoded = reader.decoded();
  if (!decoded) return {};
  // The task holds `before` only until it ends: kept, every decoding would hold the one before
  // it, and so every page's characters back to the reader's first.
  return std::async(std::launch::async,
                    [decoded, number, frame, before = std::move(before)]() mutable {
                      if (before.valid()) {
                        before.wait();
                        before = {};
                      }
                      return decoded->page_characters(number, frame);
                    })
      .share();
}

// The decoding of page `number` after `before`; none when qpdf cannot read the page (its model is
// then read without one) or the reader decodes nothing.
Decoding decoding_after(DocumentReader& reader, std::uint32_t number, Decoding before) {
  try {
    auto object = reader.page(number);
    if (!object) return {};
    QPDFPageObjectHelper page(*object);
    return decoding_of(reader, number, page_frame(page), std::move(before));
  } catch (const std::exception&) {
    return {};
  }
}

// The model of page `number` as `reader` reads it (none: a document that cannot be read), with
// the ids of the revision of `digest`; `decoding` is the page's text decoding when it was started
// before, else it is started here.
std::shared_ptr<const PageTextModel> read_page(DocumentReader* reader, const std::string& digest,
                                               std::uint32_t number, Decoding decoding = {}) {
  auto model = std::make_shared<PageTextModel>();
  if (!reader || number >= reader->page_count()) return model;
  // A page whose content does not parse has no units or sources; the others keep theirs.
  try {
    auto object = reader->page(number);
    if (!object) return model;
    QPDFPageObjectHelper page(*object);
    const PageBox area = page_area(page);
    const PageFrame frame = page_frame(page);
    model->width = frame.width;
    model->height = frame.height;
    model->rotation = frame.rotation;
    if (!decoding.valid()) decoding = decoding_of(*reader, number, frame);
    WalkedPage walked = walk_page_content(page, area, reader->fonts());
    static const std::vector<DecodedCharacter> kNone;
    const std::vector<DecodedCharacter>& characters = decoding.valid() ? decoding.get() : kNone;
    AssignedText assigned = units_with_text(std::move(walked.runs), characters);
    model->units = std::move(assigned.units);
    model->sources = std::move(walked.sources);
    model->reading = page_reading(characters, assigned.places);
  } catch (const std::exception&) {
    auto empty = std::make_shared<PageTextModel>();
    empty->width = model->width;
    empty->height = model->height;
    empty->rotation = model->rotation;
    return empty;
  }
  for (std::size_t index = 0; index < model->sources.size(); ++index) {
    model->sources[index].source_id = source_id_of(digest, number, index);
  }
  // The one unit of a text object has its source's id; the runs of an object of several have
  // ids derived from it.
  for (auto& unit : model->units) {
    unit.unit_id = model->sources[unit.source_index].source_id;
    if (unit.segment)
      unit.unit_id = base::sha256_hex(unit.unit_id + ":" + std::to_string(*unit.segment));
  }
  fill_source_texts(*model);
  return model;
}

// What the engine reads from one revision's bytes: the models of the pages asked for last. Pages
// are read by up to four workers side by side, each with a reader of its own that it keeps for the
// next: first the pages that requests wait for, then the read-ahead (the pages after a single page
// asked for), which takes only readers already open and idle, and those only while no request
// waits, so that it never delays a page asked for nor opens readers of its own. A request waits for
// its own pages only. A dense page's model takes a megabyte or more, so only the models of the
// kKeptModels pages used last are kept (besides those a request still waits for): a page read
// before them is read again when it is asked for again, and the engine's memory stays bounded
// however many pages of a long document are read. A reader opens with the path to the first page
// only (see `DocumentReader::PageTree`) and reads the rest of the page tree when another page is
// asked for, or, when none is, once its worker has read what was asked: so the first page waits for
// none of the rest.
//
// A reader holds the document's whole structure (hundreds of megabytes for a long manual), and a
// session keeps every revision it made for undo and redo, so idle readers do not stay: once the
// revision has been idle kIdleReaderLife its readers are closed, except the one used last while a
// session works on the revision (see `ArtifactContent::worked_on`), so that the revision worked on
// answers at once. A revision asked for again opens a reader again; one that comes to be worked on
// again (undo or redo reaches it next) opens one at once. The bytes the readers read are let
// go with the last of them.
class RevisionReading final : public ContentReading {
 public:
  explicit RevisionReading(const ArtifactContent& content) : content_(content) {}

  RevisionReading(const RevisionReading&) = delete;
  RevisionReading& operator=(const RevisionReading&) = delete;

  ~RevisionReading() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      urgent_.clear();
      ahead_.clear();
      keeper_wake_.notify_all();
    }
    for (Worker& worker : workers_) worker.thread.join();
    if (keeper_.joinable()) keeper_.join();
  }

  std::expected<std::uint32_t, PdfRefusal> open() {
    std::unique_lock lock(mutex_);
    hold_bytes(lock);
    auto bytes = bytes_;
    lock.unlock();
    auto reader = DocumentReader::open(*bytes, DocumentReader::Decoding::at_once,
                                       DocumentReader::PageTree::first_page);
    if (!reader) return std::unexpected(reader.error());
    const std::uint32_t pages = (*reader)->page_count();
    lock.lock();
    names_optional_content_ = (*reader)->names_optional_content();
    idle_.push_back(HeldReader{std::move(bytes), std::move(*reader)});
    // The worker opens the reader's text decoding and reads the first page, which a document's
    // view asks for first, before the rest of the page tree; then it goes, when nothing else is
    // asked yet.
    if (!known(0)) ahead_.push_back(0);
    start_worker();
    return pages;
  }

  // Whether the document's catalog names optional content, as the reader opened by `open` found;
  // none before.
  std::optional<bool> names_optional_content() {
    const std::lock_guard lock(mutex_);
    return names_optional_content_;
  }

  // A revision undo or redo reaches next whose readers were closed gets one again, opened by a
  // worker with nothing to read, which leaves it idle.
  void make_ready() override {
    std::unique_lock lock(mutex_);
    if (stopping_ || !content_.worked_on() || !idle_.empty() || running_ > 0) return;
    hold_bytes(lock);
    if (!idle_.empty() || running_ > 0) return;
    start_worker();
  }

  // A walk over many pages (a search) holds one while it asks for its pages: meanwhile no more
  // workers read than the processors the engine may run on. Each worker opens a reader of its own
  // (qpdf's structure and page tree, poppler's document, the fonts), and one beyond the processors
  // reads no page sooner: it only adds what its reader costs.
  class Walk {
   public:
    explicit Walk(RevisionReading& reading) : reading_(reading) {
      const std::lock_guard lock(reading_.mutex_);
      ++reading_.walks_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
      const std::lock_guard lock(reading_.mutex_);
      --reading_.walks_;
    }

   private:
    RevisionReading& reading_;
  };

  // `then` are pages the caller asks for next: they are read right after `wanted`, without being
  // waited for, so that the workers do not wait between one request and the next.
  std::vector<std::shared_ptr<const PageTextModel>> pages(
      std::span<const std::uint32_t> wanted, std::uint32_t page_count, ReadAhead ahead,
      std::span<const std::uint32_t> then = {}) {
    std::unique_lock lock(mutex_);
    for (const auto list : {wanted, then}) {
      for (std::uint32_t number : list) {
        if (known(number)) continue;
        std::erase(ahead_, number);
        urgent_.push_back(number);
      }
    }
    if (ahead == ReadAhead::yes && wanted.size() == 1) {
      for (std::uint32_t next = wanted[0] + 1; next < page_count && next - wanted[0] <= kMaxWorkers;
           ++next) {
        if (!known(next) && std::ranges::find(ahead_, next) == ahead_.end()) {
          ahead_.push_back(next);
        }
      }
    }
    for (std::uint32_t number : wanted) ++pinned_[number];
    ++waiting_;
    last_used_ = Clock::now();
    start_workers_holding_bytes(lock);
    std::vector<std::shared_ptr<const PageTextModel>> out;
    for (std::uint32_t number : wanted) {
      ready_.wait(lock, [&] { return models_.contains(number); });
      Kept& kept = models_.at(number);
      kept.used = ++uses_;
      out.push_back(kept.model);
      if (--pinned_[number] == 0) pinned_.erase(number);
    }
    --waiting_;
    last_used_ = Clock::now();
    forget_old_models();
    start_workers_holding_bytes(lock);
    return out;
  }

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  // A model kept, with when it was last used (a count of uses).
  struct Kept {
    std::shared_ptr<const PageTextModel> model;
    std::uint64_t used = 0;
  };

  using Clock = std::chrono::steady_clock;

  // A reader with the bytes it reads (declared first, so that they outlive it).
  struct HeldReader {
    std::shared_ptr<const std::string> bytes;
    std::unique_ptr<DocumentReader> reader;
  };

  static constexpr std::uint32_t kMaxWorkers = 4;

  // The workers a walk's pages are read by at most: kMaxWorkers, or fewer on fewer processors.
  static std::uint32_t walk_worker_limit() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return kMaxWorkers;
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(CPU_COUNT(&allowed)), 1,
                                     kMaxWorkers);
  }
  static constexpr std::size_t kKeptModels = 32;
  static constexpr auto kIdleReaderLife = std::chrono::seconds(3);

  // The SHA-256 of the revision's bytes, which its ids derive from: worked out once, by the first
  // page read rather than when the revision is opened, which waits for nothing else of it.
  // `bytes` are the revision's, held by the caller.
  const std::string& digest_of(const std::string& bytes) {
    std::call_once(digest_once_, [&] { digest_ = base::sha256_hex(bytes); });
    return digest_;
  }

  // Read, being read, or asked for already; the mutex is held.
  bool known(std::uint32_t number) const {
    return models_.contains(number) || reading_.contains(number) || reserved_.contains(number) ||
           std::ranges::find(urgent_, number) != urgent_.end();
  }

  // Drops the models used longest ago beyond kKeptModels, but none a request waits for. The mutex
  // is held.
  void forget_old_models() {
    while (models_.size() > kKeptModels) {
      auto oldest = models_.end();
      for (auto it = models_.begin(); it != models_.end(); ++it) {
        if (pinned_.contains(it->first)) continue;
        if (oldest == models_.end() || it->second.used < oldest->second.used) oldest = it;
      }
      if (oldest == models_.end()) return;
      models_.erase(oldest);
    }
  }

  // The read-ahead pages a worker may be started for: none while a request waits, and no more
  // than there are idle readers. A reader opened for the read-ahead (its text decoding, and for
  // any page past the first the whole page tree) costs more than the pages it would read, and
  // lands on what the engine does right then: drawing the page just asked for, say. The mutex is
  // held.
  std::size_t ahead_for_workers() const {
    return waiting_ == 0 ? std::min(ahead_.size(), idle_.size()) : 0;
  }

  // Starts workers while pages wait for one: those asked for, and the read-ahead as far as
  // ahead_for_workers lets it. The mutex is held.
  void start_workers() {
    const std::size_t outstanding = reading_.size() + urgent_.size() + ahead_for_workers();
    const std::uint32_t most = walks_ > 0 ? walk_workers_ : kMaxWorkers;
    while (running_ < most && running_ < outstanding) start_worker();
  }

  // The mutex is held.
  void start_worker() {
    // Workers that ended are joined here, so that their threads do not pile up.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->finished) {
        ++it;
        continue;
      }
      it->thread.join();
      it = workers_.erase(it);
    }
    ++running_;
    Worker& worker = workers_.emplace_back();
    worker.thread = std::thread([this, &worker] { work(worker); });
  }

  void work(Worker& self) {
    HeldReader held = take_reader();
    DocumentReader* reader = held.reader.get();
    // The text decoding opens before the first page, not in the middle of one.
    if (reader) reader->decoded();
    // The page this worker takes next and its decoding, which ends before the reader goes.
    std::optional<std::uint32_t> next;
    Decoding next_decoding;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!next && urgent_.empty() && ahead_.empty()) {
        // With nothing asked, the rest of the page tree is read behind the pages asked for, so
        // that the next page asked for does not wait for it.
        if (!reader || reader->page_tree_read()) break;
        lock.unlock();
        reader->read_page_tree();
        lock.lock();
        continue;
      }
      // The page taken next when this one was taken, whose decoding runs already, comes first.
      const std::uint32_t number = next ? *next : take_front();
      next.reset();
      reading_.insert(number);
      reserved_.erase(number);
      // The page after it is taken now, so that poppler decodes it while qpdf walks this one and
      // its model is made, rather than after.
      if (reader && (!urgent_.empty() || !ahead_.empty())) {
        next = take_front();
        reserved_.insert(*next);
      }
      lock.unlock();
      Decoding decoding = std::move(next_decoding);
      if (reader && !decoding.valid()) {
        decoding = decoding_after(*reader, number, {});
      }
      if (next) next_decoding = decoding_after(*reader, *next, decoding);
      auto model = read_page(reader, reader ? digest_of(*held.bytes) : std::string(), number,
                             std::move(decoding));
      lock.lock();
      reading_.erase(number);
      models_.insert_or_assign(number, Kept{std::move(model), ++uses_});
      forget_old_models();
      ready_.notify_all();
      start_workers();
    }
    if (reader) {
      last_used_ = Clock::now();
      idle_.push_back(std::move(held));
      keep_idle_readers();
    }
    --running_;
    self.finished = true;
  }

  // Takes the page asked for first, else the read-ahead's first. The mutex is held.
  std::uint32_t take_front() {
    std::deque<std::uint32_t>& queue = urgent_.empty() ? ahead_ : urgent_;
    const std::uint32_t number = queue.front();
    queue.pop_front();
    return number;
  }

  // A reader of the revision: the idle one used last, else a new one; none when the bytes are no
  // document.
  HeldReader take_reader() {
    HeldReader held;
    {
      const std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        held = std::move(idle_.back());
        idle_.pop_back();
        return held;
      }
      held.bytes = bytes_;
    }
    auto opened = DocumentReader::open(*held.bytes, DocumentReader::Decoding::on_first_use,
                                       DocumentReader::PageTree::first_page);
    if (opened) held.reader = std::move(*opened);
    return held;
  }

  // start_workers, with the bytes the workers read held first when pages wait for a worker.
  // Called only by a caller of the reading, who holds the content: a worker may outlive the
  // content's last holder, and a content going away takes its bytes before its reading. The mutex
  // is held.
  void start_workers_holding_bytes(std::unique_lock<std::mutex>& lock) {
    if (!urgent_.empty() || ahead_for_workers() > 0) hold_bytes(lock);
    start_workers();
  }

  // Holds all the revision's bytes that readers read (qpdf and poppler read from memory) when none
  // are held: the content's own where it keeps them whole, else a copy. The mutex is held (and let
  // go while copying).
  void hold_bytes(std::unique_lock<std::mutex>& lock) {
    if (bytes_) return;
    lock.unlock();
    auto bytes = whole_bytes(content_);
    lock.lock();
    if (!bytes_) bytes_ = std::move(bytes);
  }

  // Wakes the thread that closes idle readers, or starts it. The mutex is held.
  void keep_idle_readers() {
    if (stopping_) return;
    if (keeping_) {
      keeper_wake_.notify_all();
      return;
    }
    if (keeper_.joinable()) keeper_.join();
    keeping_ = true;
    keeper_ = std::thread([this] { close_idle_readers(); });
  }

  // Once the revision has been idle kIdleReaderLife (no page asked for nor read), closes its idle
  // readers, all together, but the one used last while the revision is worked on; ends when no
  // reader is idle. A revision being read keeps every reader it opened: closing one between two
  // calls would make the next call that needs it open it again.
  void close_idle_readers() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && !idle_.empty()) {
      const auto now = Clock::now();
      const auto idle_until = last_used_ + kIdleReaderLife;
      const std::size_t closable = idle_.size() - (content_.worked_on() ? 1 : 0);
      if (closable == 0 || running_ > 0 || waiting_ > 0 || now < idle_until) {
        // Looked at again a while later: the session may have moved on from a revision kept.
        keeper_wake_.wait_until(
            lock, closable > 0 && now < idle_until ? idle_until : now + kIdleReaderLife);
        continue;
      }
      // Idle readers stand in the order they went idle: the one used last is at the back.
      std::vector<HeldReader> closing(std::make_move_iterator(idle_.begin()),
                                      std::make_move_iterator(idle_.begin() + closable));
      idle_.erase(idle_.begin(), idle_.begin() + closable);
      // With no reader left, the bytes they read are let go too, and so are the models of a
      // revision no session works on: the next caller reads them again.
      if (idle_.empty()) {
        bytes_.reset();
        if (!content_.worked_on()) models_.clear();
      }
      lock.unlock();
      closing.clear();
      // The structure of a document is many small blocks: hand the pages they took back, once
      // for all the readers closed.
      ::malloc_trim(0);
      lock.lock();
    }
    keeping_ = false;
  }

  const ArtifactContent& content_;
  std::once_flag digest_once_;
  std::string digest_;
  std::optional<bool> names_optional_content_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::uint32_t, Kept> models_;
  // How many requests wait for each page.
  std::map<std::uint32_t, std::size_t> pinned_;
  std::uint64_t uses_ = 0;
  std::set<std::uint32_t> reading_;
  // Pages a worker took to read after the one it reads, which no other worker takes; a worker
  // waits for none of them.
  std::set<std::uint32_t> reserved_;
  std::deque<std::uint32_t> urgent_;
  std::deque<std::uint32_t> ahead_;
  std::size_t waiting_ = 0;
  // Walks over many pages under way, and the workers they take at most.
  std::size_t walks_ = 0;
  const std::uint32_t walk_workers_ = walk_worker_limit();
  // The bytes the readers read; none while no reader is open or at work.
  std::shared_ptr<const std::string> bytes_;
  std::vector<HeldReader> idle_;
  std::list<Worker> workers_;
  std::uint32_t running_ = 0;
  bool stopping_ = false;
  std::condition_variable keeper_wake_;
  std::thread keeper_;
  bool keeping_ = false;
  // When a page was last asked for or read, or a reader last went idle.
  Clock::time_point last_used_ = Clock::now();
};

}  // namespace

std::vector<std::shared_ptr<const PageTextModel>> page_text_models(
    const KeptRevision& revision, std::span<const std::uint32_t> pages, ReadAhead ahead) {
  if (!revision.content) {
    return std::vector<std::shared_ptr<const PageTextModel>>(
        pages.size(), std::make_shared<const PageTextModel>());
  }
  return revision.content->reading<RevisionReading>().pages(pages, revision.page_count, ahead);
}

void visit_page_text_models(const KeptRevision& revision, std::span<const std::uint32_t> pages,
                            const std::function<bool(std::uint32_t, const PageTextModel&)>& visit) {
  // Each step's pages are read while the one before is visited; two steps fit in the models kept.
  constexpr std::size_t kStep = 16;
  if (!revision.content) {
    for (std::uint32_t page : pages) {
      if (!visit(page, PageTextModel{})) return;
    }
    return;
  }
  auto& reading = revision.content->reading<RevisionReading>();
  const RevisionReading::Walk walk(reading);
  for (std::size_t from = 0; from < pages.size(); from += kStep) {
    const auto step = pages.subspan(from, std::min(kStep, pages.size() - from));
    const auto rest = pages.subspan(from + step.size());
    const auto then = rest.subspan(0, std::min(kStep, rest.size()));
    const auto models = reading.pages(step, revision.page_count, ReadAhead::no, then);
    for (std::size_t i = 0; i < step.size(); ++i) {
      if (!visit(step[i], *models[i])) return;
    }
  }
}

std::expected<std::uint32_t, PdfRefusal> open_revision_reading(const ArtifactContent& content) {
  return content.reading<RevisionReading>().open();
}

std::optional<bool> names_optional_content(const ArtifactContent& content) {
  return content.reading<RevisionReading>().names_optional_content();
}

}  // namespace wendle::standin
