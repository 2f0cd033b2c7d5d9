// New objects drawn onto a page by a text preview batch: an image of the image library fitted
// into a box ("insert_image"), an icon of the catalogue filled or stroked in one colour in a box
// ("insert_icon"). Boxes are in the page model's coordinates; each object is drawn after the
// page's content, in its own saved graphics state, so the page's own drawing is left as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"

namespace wendle::standin {

struct PageAddition {
  int index = 0;  // the operation's place in the batch
  const kelvor::sidecar::v2::DtoEditorTextPreviewOperation12* image = nullptr;
  const kelvor::sidecar::v2::DtoEditorTextPreviewOperation9* icon = nullptr;
};

struct AdditionMisfit {
  int index = 0;
  std::string field;
  std::string description;
};

// The document with every addition drawn, written with a document ID derived from its content.
std::expected<std::string, AdditionMisfit> add_to_pages(std::string_view bytes,
                                                        const std::vector<PageAddition>& additions);

}  // namespace wendle::standin
