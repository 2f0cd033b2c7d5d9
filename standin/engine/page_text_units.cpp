#include "standin/engine/page_text_units.hpp"

#include <exception>
#include <map>
#include <mutex>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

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

// What the engine reads from one revision's bytes: the document opened once by qpdf (structure)
// and by poppler (text), and the model of each page once it was asked for.
class RevisionReading {
 public:
  explicit RevisionReading(const ArtifactContent& content)
      : bytes_(all_bytes(content)), digest_(content.sha256()) {
    // qpdf reports unreadable input by throwing; such a document has no text.
    try {
      pdf_.setSuppressWarnings(true);
      pdf_.processMemoryFile("document", bytes_.data(), bytes_.size());
      pages_ = pdf_.getAllPages();
      decoded_ = DecodedDocument::load(bytes_);
    } catch (const std::exception&) {
      pages_.clear();
    }
  }

  std::shared_ptr<const PageTextModel> page(std::uint32_t number) {
    const std::lock_guard lock(mutex_);
    auto& kept = models_[number];
    if (!kept) kept = read_page(number);
    return kept;
  }

 private:
  std::shared_ptr<const PageTextModel> read_page(std::uint32_t number) {
    auto model = std::make_shared<PageTextModel>();
    if (number >= pages_.size()) return model;
    // A page whose content does not parse has no units or sources; the others keep theirs.
    try {
      QPDFPageObjectHelper page(pages_[number]);
      const PageBox area = page_area(page);
      model->width = area.x1 - area.x0;
      model->height = area.y1 - area.y0;
      model->rotation = page_rotation(page);
      WalkedPage walked = walk_page_content(page, area);
      std::vector<DecodedCharacter> characters;
      if (decoded_) {
        characters = decoded_->page_characters(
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
      model->sources[index].source_id = source_id_of(digest_, number, index);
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

  std::mutex mutex_;
  const std::string bytes_;
  const std::string digest_;
  QPDF pdf_;
  std::vector<QPDFObjectHandle> pages_;
  std::unique_ptr<DecodedDocument> decoded_;
  std::map<std::uint32_t, std::shared_ptr<const PageTextModel>> models_;
};

}  // namespace

std::vector<std::shared_ptr<const PageTextModel>> page_text_models(
    const KeptRevision& revision, std::span<const std::uint32_t> pages) {
  std::vector<std::shared_ptr<const PageTextModel>> models;
  if (!revision.content) {
    models.assign(pages.size(), std::make_shared<const PageTextModel>());
    return models;
  }
  auto& reading = revision.content->reading<RevisionReading>();
  for (std::uint32_t page : pages) models.push_back(reading.page(page));
  return models;
}

}  // namespace wendle::standin
