// The layers (optional content groups) of a document as libqpdf reads them, and the documents the
// engine writes from them. A layer's id is "layer-N", N its place in the catalog's
// /OCProperties /OCGs from 1; its default state is that of the default configuration /D
// (/BaseState, /ON, /OFF). A member is a marked-content section of a page's content that names
// layers (/OC /name BDC, the name looked up in the page's /Properties; an optional content
// membership dictionary names its /OCGs) or an image or form drawn by Do whose XObject carries
// /OC: "target-<page>-N", N counted from 1 in content order. A member is shown when every layer
// it depends on is, as a viewer's default policy has it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::standin {

struct DocumentLayer {
  std::string layer_id;
  std::string name;
  bool shown_by_default = true;
  bool locked = false;
};

struct LayerMember {
  std::string target_id;
  std::string kind;  // "marked_content" or "xobject"
  std::vector<std::string> layer_ids;
};

struct DocumentLayers {
  std::vector<DocumentLayer> layers;
  // The members of the page that was read.
  std::vector<LayerMember> members;
};

// The layers of `bytes` and the members of page `page` (none when the page does not exist);
// none when qpdf cannot read the document.
std::optional<DocumentLayers> read_document_layers(std::string_view bytes, std::uint32_t page);

// The document as a view shows it: its default configuration's states replaced by `shown`
// (layers it does not name keep their default), so that any viewer draws it so. None when qpdf
// cannot read it.
std::optional<std::string> layer_view_document(std::string_view bytes,
                                               const std::map<std::string, bool>& shown);

// A structural change of the layers.
struct LayerChange {
  std::string action;  // "set_default", "rename", "create", "reorder", "delete"
  std::string layer_id;
  std::string name;
  std::map<std::string, bool> states;
  std::vector<std::string> order;
  bool delete_content = false;
};

// The document with `change` made, written with a document ID derived from its content; none
// when qpdf cannot read it or the change names a layer it does not have.
std::optional<std::string> changed_layers_document(std::string_view bytes,
                                                   const LayerChange& change);

}  // namespace wendle::standin
