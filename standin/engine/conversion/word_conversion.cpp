/*
 * Turns the requested pages of a PDF into a Word package held in memory. The loop in
 * convert_to_word reads each page with qpdf and poppler, adds its pictures to one list for the
 * whole document and keeps its content as page blocks. The body and the package are written after
 * the last page, since the body size is judged over all the pages requested. Blocks refer to
 * pictures by their index in that list, so it may grow but must not be reordered. Failures return
 * at once without a document, except that pages of mere drawing are gathered and reported
 * together.
 */
#include "standin/engine/conversion/word_conversion.hpp"

#include <png.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "base/utf8.hpp"
#include "standin/engine/conversion/fixed_pitch_families.hpp"
#include "standin/engine/conversion/most_counted.hpp"
#include "standin/engine/conversion/page_blocks.hpp"
#include "standin/engine/conversion/page_layout.hpp"
#include "standin/engine/conversion/program_families.hpp"
#include "standin/engine/conversion/word_package.hpp"
#include "standin/engine/reading/decoded_page_text.hpp"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {
namespace {

// A page drawn in place of its content (when rasterising is allowed) is drawn at this resolution.
constexpr double kRasterResolution = 150;

ConversionFailure cancelled_conversion() { return {{}, "the conversion was cancelled", {}}; }

// Page `index` drawn by poppler on white, as a PNG covering the page.
std::optional<PictureFile> raster_of(const poppler::document& decoded, int index) {
  // create_page hands over a page that the caller owns, so the unique_ptr frees it on each return.
  std::unique_ptr<poppler::page> page(decoded.create_page(index));
  if (!page) return std::nullopt;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  // PDF points are 1/72 inch, so a page of 612 by 792 points is drawn at about 1275 by 1650
  // pixels.
  const poppler::image drawn =
      renderer.render_page(page.get(), kRasterResolution, kRasterResolution);
  if (!drawn.is_valid()) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(drawn.width());
  image.height = static_cast<png_uint_32>(drawn.height());
  // Must match argb32 above: poppler packs each pixel in a 32-bit word, which on a little-endian
  // machine lies in memory as blue, green, red, alpha.
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no buffer given, this call only reports the size the PNG needs; the second one writes it.
  // Both take poppler's own row stride, as rows may be padded.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, drawn.const_data(),
                                 drawn.bytes_per_row(), nullptr))
    return std::nullopt;
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, drawn.const_data(),
                                 drawn.bytes_per_row(), nullptr))
    return std::nullopt;
  // The second call sets `size` to the bytes it really wrote, so any spare room at the end is cut
  // off.
  png.resize(size);
  return PictureFile{std::move(png), "png", drawn.width(), drawn.height()};
}

// The conversion's pictures, each image object decoded once however many pages draw it.
class Pictures {
 public:
  // Gives the image's index in files(), or nothing if it cannot be decoded. The key is its object
  // and generation number. A failure is remembered too, so an undecodable image drawn on many
  // pages is tried only once.
  std::optional<std::size_t> of(QPDFObjectHandle image) {
    const std::string key = image.getObjGen().unparse(' ');
    if (auto found = known_.find(key); found != known_.end()) return found->second;
    std::optional<std::size_t> index;
    if (auto picture = picture_of_image(image)) index = add(std::move(*picture));
    known_.emplace(key, index);
    return index;
  }
  // Also called directly for a drawn page, which has no image object to be known by. Files are
  // only appended, so an index given out earlier still holds.
  std::size_t add(PictureFile picture) {
    files_.push_back(std::move(picture));
    return files_.size() - 1;
  }
  std::vector<PictureFile>& files() { return files_; }

 private:
  std::map<std::string, std::optional<std::size_t>> known_;
  std::vector<PictureFile> files_;
};

// Expects at least one role, or the sentence would name no style; the caller checks this.
std::string style_warning(const std::vector<StyleRole>& added) {
  std::string names;
  for (StyleRole role : added) {
    if (!names.empty()) names += "、";
    names += style_role_name(role);
  }
  return "样式参考中没有“" + names + "”样式，这些段落使用了默认样式。";
}

// Sizes are counted in half points, weighted by the bytes of text set in them, so that near sizes
// fall together: 9.96 and 10.02 both count under 20, which gives 10. The document writer measures
// headings against the result: with 10, a short block of 15 has the ratio 1.5 and can become a
// first-level heading.
double dominant_size(const std::vector<PageLayout>& layouts) {
  std::map<long, std::uint64_t> counts;
  for (const PageLayout& layout : layouts)
    for (const LayoutWord& word : layout.words)
      counts[std::lround(word.size * 2)] += word.text.size();
  return static_cast<double>(most_counted(counts)) / 2;
}

}  // namespace

std::expected<ConvertedWord, ConversionFailure> convert_to_word(
    const KeptRevision& revision, const WordConversionRequest& request,
    const ConversionHooks& hooks) {
  if (request.require_visual) {
    return std::unexpected(
        ConversionFailure{"conversion_visual_unverified",
                          "the engine cannot draw the Word document to check it against the pages",
                          {}});
  }
  // Both qpdf and poppler read from this buffer without copying it, so it must stay unchanged and
  // outlive `pdf` and `decoded`; being declared before them, it is destroyed after them.
  const std::string bytes = all_bytes(*revision.content);
  QPDF pdf;
  silence_poppler();
  std::unique_ptr<poppler::document> decoded;
  std::vector<QPDFPageObjectHelper> pdf_pages;
  try {
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("revision", bytes.data(), bytes.size());
    pdf_pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // Comes last in the try block: if qpdf throws, `decoded` is still null and the check below
    // reports the document as unreadable.
    decoded.reset(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  } catch (const std::exception&) {
  }
  if (!decoded || decoded->is_locked() || pdf_pages.empty()) {
    return std::unexpected(
        ConversionFailure{"conversion_document_unreadable", "the document cannot be read", {}});
  }
  ConvertedWord out;
  Pictures pictures;
  std::vector<PageLayout> layouts;
  std::vector<PageBlocks> pages;
  std::vector<std::uint32_t> unconvertible;
  ProgramFamilies families;
  for (std::size_t done = 0; done < request.pages.size(); ++done) {
    if (hooks.cancelled && hooks.cancelled()) return std::unexpected(cancelled_conversion());
    const std::uint32_t number = request.pages[done];
    const std::uint32_t index = number - 1;
    // Page 0 wraps round to the largest index in the subtraction above; it is refused here before
    // the index is used.
    if (number == 0 || index >= pdf_pages.size()) {
      return std::unexpected(
          ConversionFailure{"editor_page_out_of_range", "a page is not in the document", {number}});
    }
    const std::uint32_t wanted[] = {index};
    // `models` must live until read_page_layout returns, as that gets a bare pointer into it, or
    // null where the page has no model.
    const auto models = page_text_models(revision, wanted);
    PageLayout layout = read_page_layout(pdf_pages[index], *decoded, static_cast<int>(index),
                                         models.empty() ? nullptr : models.front().get());
    families.name(pdf_pages[index], layout.words);
    // Asked again once the page has been read, before its images are decoded.
    if (hooks.cancelled && hooks.cancelled()) return std::unexpected(cancelled_conversion());
    // Runs parallel to layout.images: entry i is the picture of image i, or empty if that could
    // not be decoded. Whatever adds to one must add to the other.
    std::vector<std::optional<std::size_t>> placed;
    bool undecoded = false;
    for (const PlacedImage& image : layout.images) {
      placed.push_back(pictures.of(image.image));
      undecoded = undecoded || !placed.back();
    }
    for (const LayoutWord& word : layout.words)
      out.known_characters += base::utf8_char_count(word.text);
    const bool has_words = !layout.words.empty();
    // A page with no paint either does not come here: it is blank, and goes on as an empty page.
    if (!has_words && layout.images.empty() && layout.other_paint > 0) {
      // Only drawing: the page is carried as a picture of itself, or not at all.
      auto raster =
          request.allow_raster ? raster_of(*decoded, static_cast<int>(index)) : std::nullopt;
      if (!raster) {
        // The loop goes on, so that the failure after it can name all such pages and not just the
        // first.
        unconvertible.push_back(number);
      } else {
        ++out.raster_pages;
        // The null object stands for no image of the PDF; the picture is found through `placed`,
        // and the box makes it cover the whole page.
        layout.images.push_back(
            PlacedImage{QPDFObjectHandle::newNull(), {0, 0, layout.width, layout.height}});
        placed.push_back(pictures.add(std::move(*raster)));
      }
    }
    if (has_words && layout.other_paint > 0)
      out.warnings.push_back(
          {"conversion_complex_paint", number, "页面中的图形未转换，只保留了文字和图片。"});
    if (std::any_of(layout.words.begin(), layout.words.end(),
                    [](const LayoutWord& w) { return w.rotated; }))
      out.warnings.push_back(
          {"conversion_rotated_text", number, "页面中有旋转的文字，已按横排转换。"});
    if (undecoded)
      out.warnings.push_back(
          {"conversion_image_unsupported", number, "页面中有无法解码的图片，未能转换。"});
    if (!has_words && !layout.images.empty() && out.raster_pages == 0)
      out.warnings.push_back(
          {"conversion_no_native_text", number, "此页没有可提取的文字，仅保留了图片。"});
    // Must come before the layout is moved away on the next line. The layouts are kept for
    // dominant_size.
    pages.push_back(page_blocks(layout, placed));
    layouts.push_back(std::move(layout));
    if (hooks.page_done) hooks.page_done(done + 1, request.pages.size());
  }
  if (!unconvertible.empty()) {
    return std::unexpected(ConversionFailure{
        "conversion_raster_required",
        "these pages hold only drawing, which cannot be converted without a picture of the page",
        unconvertible});
  }
  // The default styles stay in use if no reference is given or it cannot be read; that raises no
  // warning here.
  WordStyles styles = default_word_styles();
  if (request.mode == WordMode::reflow && request.reference_styles) {
    if (auto reference = reference_word_styles(*request.reference_styles)) {
      styles = std::move(*reference);
      if (!styles.added.empty())
        out.warnings.push_back({"conversion_style_incomplete", 0, style_warning(styles.added)});
    }
  }
  FixedPitchFamilies fixed_pitch;
  fixed_pitch.name_runs(pages);
  FaceWidths widths;
  const WordBody body =
      word_document(pages, pictures.files(), request.mode, styles, dominant_size(layouts),
                    request.mode == WordMode::preserve ? &widths : nullptr);
  out.editable_characters = body.characters;
  // Takes the same picture list as the body did, whose relationship ids are made from the indices:
  // picture 0 is rIdPicture1.
  auto package = word_package(body, styles.xml, pictures.files());
  if (!package) {
    return std::unexpected(
        ConversionFailure{"conversion_write_failed", "the Word package could not be written", {}});
  }
  out.docx = std::move(*package);
  return out;
}

}  // namespace wendle::standin
