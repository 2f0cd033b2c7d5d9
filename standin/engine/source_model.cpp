/*
 * Finds the text objects of a page and gives each an id derived from the revision's digest, the
 * page and its place on the page. A collector gathers the shown strings and origin between BT and
 * ET while qpdf walks the content, and the ids are set afterwards. Nothing is cached: looking up
 * an id parses the page again and compares.
 */
#include "standin/engine/source_model.hpp"

#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "base/sha256.hpp"
#include "standin/engine/content_operator_walker.hpp"

namespace wendle::standin {
namespace {

// Collects the text objects of one page as qpdf hands over its content tokens: operands first,
// then the operator that takes them.
class TextObjectCollector final : public ContentOperatorWalker {
 public:
  std::vector<TextSource> sources;

 private:
  void take(const std::string& op) {
    if (op == "BT") {
      open_ = TextSource{};
    } else if (op == "ET" && open_) {
      // A text object that shows no string is left out and takes no index, so ids count only the
      // objects kept.
      if (!open_->operands.empty()) sources.push_back(std::move(*open_));
      // Moving the value out leaves the optional engaged; without the reset, operators after ET
      // would still be taken as inside the object.
      open_.reset();
    } else if (open_ && (op == "Tj" || op == "'" || op == "\"")) {
      if (!operands_.empty() && operands_.back().isString()) {
        open_->operands.push_back(operands_.back().getStringValue());
      }
    } else if (open_ && op == "TJ") {
      if (!operands_.empty() && operands_.back().isArray()) {
        for (auto& item : operands_.back().getArrayAsVector()) {
          if (item.isString()) open_->operands.push_back(item.getStringValue());
        }
      }
    } else if (open_ && (op == "Td" || op == "TD") && operands_.size() >= 2) {
      set_origin(operands_[operands_.size() - 2], operands_.back());
    } else if (open_ && op == "Tm" && operands_.size() >= 6) {
      // The last two of the six matrix operands are the translation: `1 0 0 1 72 700 Tm` gives the
      // origin 72, 700.
      set_origin(operands_[operands_.size() - 2], operands_.back());
    }
  }

  void set_origin(QPDFObjectHandle x, QPDFObjectHandle y) {
    if (!x.isNumber() || !y.isNumber()) return;
    open_->origin_x = x.getNumericValue();
    open_->origin_y = y.getNumericValue();
  }

  std::optional<TextSource> open_;
};

}  // namespace

// The strings are joined as the page holds them, still in the font's codes; `[(He) -20 (llo)] TJ`
// gives "Hello", the spacing number having been dropped on collection.
std::string TextSource::text() const {
  std::string joined;
  for (const auto& operand : operands) joined += operand;
  return joined;
}

// The colons keep numbers apart: page 1, index 12 and page 11, index 2 would otherwise hash the
// same text.
std::string source_id_of(const std::string& digest, std::uint32_t page, std::size_t index) {
  return base::sha256_hex(digest + ":" + std::to_string(page) + ":" + std::to_string(index));
}

std::vector<TextSource> page_sources(const KeptRevision& revision, std::uint32_t page) {
  if (!revision.content || page >= revision.page_count) return {};
  // qpdf reads from this buffer without copying it, so it must outlive `pdf`.
  const std::string bytes = all_bytes(*revision.content);
  TextObjectCollector collector;
  // qpdf reports unreadable input by throwing; such a document has no sources.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto pages = pdf.getAllPages();
    // The count kept with the revision was checked above; this guards the index against the pages
    // qpdf really finds.
    if (page >= pages.size()) return {};
    QPDFPageObjectHelper(pages[page]).parseContents(&collector);
  } catch (const std::exception&) {
    // A failure midway also drops the sources collected so far.
    return {};
  }
  const std::string& digest = revision.content->sha256();
  for (std::size_t index = 0; index < collector.sources.size(); ++index) {
    collector.sources[index].source_id = source_id_of(digest, page, index);
  }
  return std::move(collector.sources);
}

std::string source_index_revision(const std::string& session_id,
                                  const std::string& artifact_revision_id, std::uint32_t page) {
  // Session and revision ids never hold a line feed, so the joined text names one index only.
  return base::sha256_hex("source-index\n" + session_id + "\n" + artifact_revision_id + "\n" +
                          std::to_string(page));
}

// An id made from other bytes or for another page matches nothing here, as both go into the hash.
std::optional<TextSource> find_source(const KeptRevision& revision, std::uint32_t page,
                                      const std::string& source_id) {
  for (auto& source : page_sources(revision, page)) {
    if (source.source_id == source_id) return std::move(source);
  }
  return std::nullopt;
}

}  // namespace wendle::standin
