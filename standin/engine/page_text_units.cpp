#include "standin/engine/page_text_units.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <thread>

#include "base/sha256.hpp"
#include "standin/engine/decoded_page_text.hpp"
#include "standin/engine/decoded_text_assignment.hpp"
#include "standin/engine/page_content_walk.hpp"
#include "standin/engine/source_model.hpp"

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

// One reader of a revision's bytes: the document opened by qpdf (structure) and by poppler
// (text). A reader serves one thread at a time.
struct DocumentReader {
  explicit DocumentReader(const std::string& bytes) {
    // qpdf reports unreadable input by throwing; such a document has no text.
    try {
      pdf.setSuppressWarnings(true);
      pdf.processMemoryFile("document", bytes.data(), bytes.size());
      pages = pdf.getAllPages();
      decoded = DecodedDocument::load(bytes);
    } catch (const std::exception&) {
      pages.clear();
    }
  }

  QPDF pdf;
  std::vector<QPDFObjectHandle> pages;
  std::unique_ptr<DecodedDocument> decoded;
};

// The model of page `number` as `reader` reads it, with the ids of the revision of `digest`.
std::shared_ptr<const PageTextModel> read_page(DocumentReader& reader, const std::string& digest,
                                               std::uint32_t number) {
  auto model = std::make_shared<PageTextModel>();
  if (number >= reader.pages.size()) return model;
  // A page whose content does not parse has no units or sources; the others keep theirs.
  try {
    QPDFPageObjectHelper page(reader.pages[number]);
    const PageBox area = page_area(page);
    model->width = area.x1 - area.x0;
    model->height = area.y1 - area.y0;
    model->rotation = page_rotation(page);
    WalkedPage walked = walk_page_content(page, area);
    std::vector<DecodedCharacter> characters;
    if (reader.decoded) {
      characters = reader.decoded->page_characters(
          number, PageFrame{model->width, model->height, model->rotation});
    }
    model->units = units_with_text(std::move(walked.runs), characters);
    model->sources = std::move(walked.sources);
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

// What the engine reads from one revision's bytes: the model of each page once it was asked
// for. Pages are read side by side, each reader on a thread of its own: the pages a request
// names, and after a single page of a revision read before, the next few pages too, which a
// reader paging through the document asks for next.
class RevisionReading {
 public:
  explicit RevisionReading(const ArtifactContent& content)
      : bytes_(all_bytes(content)), digest_(content.sha256()) {}

  std::vector<std::shared_ptr<const PageTextModel>> pages(std::span<const std::uint32_t> wanted) {
    std::vector<std::uint32_t> mine = claim(wanted);
    read_all(mine);
    std::unique_lock lock(mutex_);
    std::vector<std::shared_ptr<const PageTextModel>> out;
    for (std::uint32_t number : wanted) {
      ready_.wait(lock, [&] { return models_.contains(number); });
      out.push_back(models_.at(number));
    }
    return out;
  }

 private:
  // The pages this request reads: those wanted, and the read-ahead, that no one reads yet.
  std::vector<std::uint32_t> claim(std::span<const std::uint32_t> wanted) {
    const std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> candidates(wanted.begin(), wanted.end());
    // A page read already is answered at once; the read-ahead comes with a page yet to read.
    if (wanted.size() == 1 && !models_.empty() && !models_.contains(wanted[0]) &&
        !reading_.contains(wanted[0])) {
      // At most one reader more than there are: opening one takes as long as reading a few
      // pages, and the page asked for must not wait for several.
      const std::uint32_t batch = std::min<std::uint32_t>(workers(), readers_ + 1);
      for (std::uint32_t next = wanted[0] + 1; next < page_count_ && next - wanted[0] < batch;
           ++next) {
        candidates.push_back(next);
      }
    }
    std::vector<std::uint32_t> mine;
    for (std::uint32_t number : candidates) {
      if (models_.contains(number) || !reading_.insert(number).second) continue;
      mine.push_back(number);
    }
    return mine;
  }

  static std::uint32_t workers() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
  }

  void read_all(const std::vector<std::uint32_t>& numbers) {
    if (numbers.empty()) return;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      std::unique_ptr<DocumentReader> reader = take_reader();
      for (std::size_t at = next++; at < numbers.size(); at = next++) {
        auto model = read_page(*reader, digest_, numbers[at]);
        const std::lock_guard lock(mutex_);
        models_.emplace(numbers[at], std::move(model));
        reading_.erase(numbers[at]);
        ready_.notify_all();
      }
      give_back(std::move(reader));
    };
    const std::size_t threads = std::min<std::size_t>(numbers.size(), workers());
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
  }

  std::unique_ptr<DocumentReader> take_reader() {
    {
      const std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto reader = std::move(idle_.back());
        idle_.pop_back();
        return reader;
      }
    }
    auto reader = std::make_unique<DocumentReader>(bytes_);
    const std::lock_guard lock(mutex_);
    page_count_ = static_cast<std::uint32_t>(reader->pages.size());
    ++readers_;
    return reader;
  }

  void give_back(std::unique_ptr<DocumentReader> reader) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(reader));
  }

  static constexpr unsigned kMaxWorkers = 4;

  const std::string bytes_;
  const std::string digest_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::uint32_t page_count_ = 0;
  std::uint32_t readers_ = 0;
  std::map<std::uint32_t, std::shared_ptr<const PageTextModel>> models_;
  std::set<std::uint32_t> reading_;
  std::vector<std::unique_ptr<DocumentReader>> idle_;
};

}  // namespace

std::vector<std::shared_ptr<const PageTextModel>> page_text_models(
    const KeptRevision& revision, std::span<const std::uint32_t> pages) {
  if (!revision.content) {
    return std::vector<std::shared_ptr<const PageTextModel>>(
        pages.size(), std::make_shared<const PageTextModel>());
  }
  return revision.content->reading<RevisionReading>().pages(pages);
}

}  // namespace wendle::standin
