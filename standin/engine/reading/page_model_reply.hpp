// The page model and text units as the reading methods answer them: the page's size, rotation
// and editable text units, each unit offering the one edit the engine performs (a text update in
// its own font) and no property changes. A unit names its font's look (serif or sans, weight)
// and, when the document embeds a program a web view can load, the asset id under which the
// engine hands that program out, so that the text being edited can be drawn as the page draws it.
#pragma once

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

// `snapshot` is the revision the model was read from, which the font programs' ids name.
void fill_page_payload(const PageTextModel& model, const kelvor::sidecar::v2::SnapshotRef& snapshot,
                       kelvor::sidecar::v2::DtoEditorPagePayload& page);

void fill_text_unit(const TextUnit& unit, kelvor::sidecar::v2::DtoEditorEditableTextUnit& out);

void fill_box(const PageBox& box, kelvor::sidecar::v2::DtoEditorEditableTextUnitBbox& out);

}  // namespace wendle::standin
