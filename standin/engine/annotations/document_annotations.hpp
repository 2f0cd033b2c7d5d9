// A document's annotations as libqpdf reads and writes them. Boxes and points are in the page
// model's coordinates (the unrotated crop box, origin at its top left, y downward), turned into
// PDF user space on the way in and back on the way out. An annotation's id is its /NM when it has
// one (the engine names the ones it makes so, from the patch's `client_id`), else
// "annot-<page>-N", N its place in the page's /Annots from 1; pop-ups are not listed.
//
// The engine writes notes, text boxes, rectangles, ellipses, lines, free-hand ink, the text
// markups (highlight, underline, strike-out, squiggly over the patch's quadrilaterals or its box)
// and stamps (a text in a frame of the stamp's shape, or an image of the image library), each
// with an appearance stream, so that every viewer draws it alike. Text drawn in an appearance is
// in the font of the engine's new text (new_text_font.hpp): Helvetica when it is plain ASCII, else
// an embedded subset of Noto Sans CJK SC.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"

namespace wendle::standin {

// The annotations of page `page` (every page when none), in page and /Annots order; none when
// qpdf cannot read the document.
std::optional<std::vector<kelvor::sidecar::v2::DtoNativeAnnotation>> read_document_annotations(
    std::string_view bytes, std::optional<std::uint32_t> page);

struct AnnotationEdit {
  std::uint32_t page = 0;
  kelvor::sidecar::v2::DtoAnnotationPatch patch;
  int operation = 0;  // the edit's place in its batch
};

// Why an edit was not made: the patch field at fault and what is wrong.
struct AnnotationMisfit {
  std::string field;
  std::string description;
  bool not_found = false;     // the annotation named is not on the page
  std::string domain_reason;  // "unsupported_text": a character no font of the engine has
  int operation = 0;          // the place in the batch of the edit at fault
};

// The document with every edit made in order (create, update or delete one annotation each),
// written with a document ID derived from its content.
std::expected<std::string, AnnotationMisfit> edit_document_annotations(
    std::string_view bytes, const std::vector<AnnotationEdit>& edits);

// The document with review annotations hidden: all of them, or those of `hidden_ids`.
std::optional<std::string> annotations_hidden(std::string_view bytes, bool hide_all,
                                              const std::vector<std::string>& hidden_ids);

}  // namespace wendle::standin
