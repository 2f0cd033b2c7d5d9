/*
 * Lists a PDF's optional content groups, finds what on a page depends on them, and writes changed
 * copies of the document. Each entry point opens its own QPDF over the caller's bytes and numbers
 * the groups first; the layer ids are then translated to object ids, by which the configuration
 * arrays and page resources are searched. Reading sends one page's content through a parser
 * callback, while changes edit the object tree and end in written_pdf. Ids follow from position,
 * so they hold for one document only: once layer-1 is deleted, the former layer-2 is layer-1 in
 * the new document. The helpers let qpdf's exceptions pass, and the entry points turn them into an
 * empty result.
 */
#include "standin/engine/layers/document_layers.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>

#include "standin/engine/reading/page_by_counts.hpp"
#include "standin/engine/reading/written_pdf.hpp"

namespace wendle::standin {
namespace {

using Handle = QPDFObjectHandle;

// The groups of /OCProperties /OCGs with their ids, in that order.
struct Groups {
  std::vector<std::pair<QPDFObjGen, std::string>> ids;

  std::optional<std::string> id_of(Handle group) const {
    const QPDFObjGen og = group.getObjGen();
    for (const auto& [known, id] : ids) {
      if (known == og) return id;
    }
    return std::nullopt;
  }
  std::optional<QPDFObjGen> group_of(const std::string& layer_id) const {
    for (const auto& [og, id] : ids) {
      if (id == layer_id) return og;
    }
    return std::nullopt;
  }
};

Groups groups_of(Handle properties) {
  Groups groups;
  auto ocgs = properties.isDictionary() ? properties.getKey("/OCGs") : Handle::newNull();
  if (!ocgs.isArray()) return groups;
  for (int i = 0; i < ocgs.getArrayNItems(); ++i) {
    auto group = ocgs.getArrayItem(i);
    // An entry that is skipped takes no number: if the first of three entries is a direct
    // dictionary, the second is layer-1. Direct objects have no object id of their own to be found
    // by.
    if (group.isDictionary() && group.isIndirect())
      groups.ids.emplace_back(group.getObjGen(), "layer-" + std::to_string(groups.ids.size() + 1));
  }
  return groups;
}

bool array_holds(Handle array, QPDFObjGen og) {
  if (!array.isArray()) return false;
  for (int i = 0; i < array.getArrayNItems(); ++i) {
    if (array.getArrayItem(i).getObjGen() == og) return true;
  }
  return false;
}

// The layers an /OC value names: a group, or a membership dictionary's groups.
std::vector<std::string> layers_named(Handle oc, const Groups& groups) {
  std::vector<std::string> named;
  if (!oc.isDictionary()) return named;
  // The value is tried as a group first; only when its object id is not a known one is it read as
  // a membership dictionary.
  if (auto id = groups.id_of(oc)) {
    named.push_back(*id);
    return named;
  }
  auto listed = oc.getKey("/OCGs");
  if (listed.isDictionary()) {
    if (auto id = groups.id_of(listed)) named.push_back(*id);
  } else if (listed.isArray()) {
    for (int i = 0; i < listed.getArrayNItems(); ++i) {
      if (auto id = groups.id_of(listed.getArrayItem(i))) named.push_back(*id);
    }
  }
  return named;
}

// Walks a page's content: the marked-content sections and the drawn XObjects that name layers.
class MemberFinder final : public Handle::ParserCallbacks {
 public:
  // `groups` is kept by reference and must outlive the finder. `page` serves only to build the
  // target ids.
  MemberFinder(std::uint32_t page, Handle resources, const Groups& groups)
      : page_(page), groups_(groups) {
    if (resources.isDictionary()) {
      properties_ = resources.getKey("/Properties");
      xobjects_ = resources.getKey("/XObject");
    }
  }

  // Content streams put operands before their operator, so objects are collected until an operator
  // comes and are dropped once it has been handled, whether or not it was of interest.
  void handleObject(Handle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "BDC" || op == "BMC") {
      std::vector<std::string> named;
      if (op == "BDC" && operands_.size() >= 2 && operands_[0].isNameAndEquals("/OC")) {
        Handle oc = operands_[1];
        if (oc.isName() && properties_.isDictionary()) oc = properties_.getKey(oc.getName());
        named = layers_named(oc, groups_);
      }
      // This comes before the push, so that the section's own layers are not also met among the
      // open ones; add_member works on a copy, which leaves `named` intact for the push.
      if (!named.empty()) add_member("marked_content", named);
      // Sections that name no layer are pushed too, as an empty list, because EMC does not say
      // what it closes. In "/OC /A BDC /Span BMC EMC" the EMC must pop the empty entry and leave
      // A's section open.
      open_.push_back(std::move(named));
    } else if (op == "EMC" && !open_.empty()) {
      open_.pop_back();
    } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName() &&
               xobjects_.isDictionary()) {
      auto xobject = xobjects_.getKey(operands_[0].getName());
      if (xobject.isStream()) {
        auto named = layers_named(xobject.getDict().getKey("/OC"), groups_);
        if (!named.empty()) add_member("xobject", named);
      }
    }
    operands_.clear();
  }

  void handleEOF() override {}

  std::vector<LayerMember> members;

 private:
  // A member depends on its own layers and on those of the sections it lies in.
  void add_member(const char* kind, std::vector<std::string> named) {
    // An image with layer-3 as its own, drawn inside a section of layer-1, depends on both.
    // Sorting brings equal ids together, which std::unique needs to drop repeats; the order is
    // that of text, so layer-10 comes before layer-2.
    for (const auto& outer : open_) named.insert(named.end(), outer.begin(), outer.end());
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    members.push_back({"target-" + std::to_string(page_) + "-" + std::to_string(members.size() + 1),
                       kind, std::move(named)});
  }

  std::uint32_t page_;
  const Groups& groups_;
  Handle properties_ = Handle::newNull();
  Handle xobjects_ = Handle::newNull();
  std::vector<Handle> operands_;
  std::vector<std::vector<std::string>> open_;
};

// The default configuration, made when the document has none.
Handle default_configuration(Handle properties) {
  auto d = properties.getKey("/D");
  if (!d.isDictionary()) {
    d = Handle::newDictionary();
    // The handle shares its object with the entry just stored, so what callers later set through
    // it ends up in the document.
    properties.replaceKey("/D", d);
  }
  return d;
}

// Sets the default states of the listed groups (the others keep theirs): /ON and /OFF are
// written anew for every group of the document.
void write_states(QPDF& pdf, Handle properties, const Groups& groups,
                  const std::map<std::string, bool>& states) {
  auto d = default_configuration(properties);
  // The old base state and the old arrays have to be read before the replacements at the end of
  // this function overwrite them.
  const bool base_off = d.getKey("/BaseState").isNameAndEquals("/OFF");
  auto on = Handle::newArray();
  auto off = Handle::newArray();
  for (const auto& [og, id] : groups.ids) {
    auto group = pdf.getObject(og);
    // Later rules win: the base state, then /ON, then /OFF, then the state asked for. With the
    // base /OFF, a group in neither array and not asked for lands in the new /OFF; one asked for
    // as true lands in /ON.
    bool shown = !base_off;
    if (array_holds(d.getKey("/ON"), og)) shown = true;
    if (array_holds(d.getKey("/OFF"), og)) shown = false;
    if (auto asked = states.find(id); asked != states.end()) shown = asked->second;
    (shown ? on : off).appendItem(group);
  }
  // Every known group now stands in one of the two arrays, so changing the base state does not
  // alter how any of them is shown.
  d.replaceKey("/BaseState", Handle::newName("/ON"));
  d.replaceKey("/ON", on);
  d.replaceKey("/OFF", off);
}

void remove_from(Handle holder, const char* key, QPDFObjGen og) {
  auto array = holder.getKey(key);
  if (!array.isArray()) return;
  // Going backwards keeps the indexes still to be visited valid after an erase. Nested arrays are
  // searched one level down, since /RBGroups holds arrays of groups and /Order may hold them.
  for (int i = array.getArrayNItems() - 1; i >= 0; --i) {
    auto item = array.getArrayItem(i);
    if (item.isArray()) {
      for (int k = item.getArrayNItems() - 1; k >= 0; --k) {
        if (item.getArrayItem(k).getObjGen() == og) item.eraseItem(k);
      }
    } else if (item.getObjGen() == og) {
      array.eraseItem(i);
    }
  }
}

// Takes the marked-content sections of one group out of a page's content, with what they draw.
class SectionRemover final : public Handle::TokenFilter {
 public:
  explicit SectionRemover(std::set<std::string> names) : names_(std::move(names)) {}

  // An operator's operands reach the filter before the operator does, so tokens are held until the
  // word shows whether they are to be written or dropped. White space is held with them and
  // written back as it was.
  void handleToken(QPDFTokenizer::Token const& token) override {
    if (token.getType() != QPDFTokenizer::tt_word) {
      pending_.push_back(token);
      return;
    }
    const std::string& op = token.getValue();
    const bool opens = op == "BDC" || op == "BMC";
    if (skipping_ > 0) {
      // Sections inside a removed one go with it.
      if (opens) ++skipping_;
      // The depth reaches 0 at the EMC that closes the removed section, and that EMC is dropped as
      // well. For "/OC /A BDC /Span BMC EMC EMC" with A removed, the depth goes 1, 2, 1, 0 and
      // nothing is written.
      if (op == "EMC") --skipping_;
      pending_.clear();
      return;
    }
    if (op == "BDC" && names_removed()) {
      skipping_ = 1;
      pending_.clear();
      return;
    }
    for (const auto& held : pending_) writeToken(held);
    writeToken(token);
    pending_.clear();
  }

  void handleEOF() override {
    // What follows the last operator, such as a final line break, would be lost without this. A
    // removed section that is never closed takes the rest of the content with it.
    if (skipping_ == 0)
      for (const auto& token : pending_) writeToken(token);
  }

 private:
  bool names_removed() const {
    std::vector<std::string> names;
    for (const auto& token : pending_) {
      if (token.getType() == QPDFTokenizer::tt_name) names.push_back(token.getValue());
    }
    // The held tokens are those since the last operator, so the first two names are the tag and
    // the property name. Both keep their slash, as do the keys that delete_group_content collects.
    return names.size() >= 2 && names[0] == "/OC" && names_.contains(names[1]);
  }

  std::set<std::string> names_;
  std::vector<QPDFTokenizer::Token> pending_;
  int skipping_ = 0;
};

// Removes a group's content from every page that names it in its /Properties.
void delete_group_content(QPDF& pdf, QPDFObjGen og) {
  for (auto& page_object : pdf.getAllPages()) {
    QPDFPageObjectHelper page(page_object);
    auto resources = page.getAttribute("/Resources", false);
    auto properties =
        resources.isDictionary() ? resources.getKey("/Properties") : Handle::newNull();
    if (!properties.isDictionary()) continue;
    std::set<std::string> names;
    for (const auto& key : properties.getKeys()) {
      // A page may list the same group under several names, and sections using any of them have to
      // go.
      if (properties.getKey(key).getObjGen() == og) names.insert(key);
    }
    if (names.empty()) continue;
    Pl_Buffer content("content without the layer");
    SectionRemover remover(std::move(names));
    page.filterContents(&remover, &content);
    // Pl_Buffer gives out its data only once it has been finished.
    content.finish();
    auto buffer = content.getBufferSharedPointer();
    // The page gets a new stream and the old one is not edited, so another page that shares the
    // old stream keeps its content.
    page.getObjectHandle().replaceKey(
        "/Contents",
        Handle::newStream(&pdf, std::string(reinterpret_cast<const char*>(buffer->getBuffer()),
                                            buffer->getSize())));
  }
}

// Returns false when the change cannot be made. Edits may already have been made by then, which
// does no harm as long as the caller discards the document, as changed_layers_document does.
bool apply(QPDF& pdf, const LayerChange& change) {
  auto root = pdf.getRoot();
  auto properties = root.getKey("/OCProperties");
  if (!properties.isDictionary()) {
    if (change.action != "create") return false;
    properties = Handle::parse("<< /OCGs [] /D << /Order [] /ON [] /OFF [] >> >>");
    root.replaceKey("/OCProperties", properties);
  }
  const Groups groups = groups_of(properties);
  if (change.action == "set_default") {
    // All ids are checked before anything is written, because write_states passes over ids it does
    // not know.
    for (const auto& [id, shown] : change.states) {
      if (!groups.group_of(id)) return false;
    }
    write_states(pdf, properties, groups, change.states);
    return true;
  }
  if (change.action == "create") {
    // The group has to be indirect: groups_of numbers no others, and the arrays refer to it by
    // object id. Listed in neither /ON nor /OFF, it starts out with the base state.
    auto group = pdf.makeIndirectObject(Handle::parse("<< /Type /OCG >>"));
    group.replaceKey("/Name", Handle::newUnicodeString(change.name));
    if (!properties.getKey("/OCGs").isArray()) properties.replaceKey("/OCGs", Handle::newArray());
    properties.getKey("/OCGs").appendItem(group);
    auto d = default_configuration(properties);
    if (!d.getKey("/Order").isArray()) d.replaceKey("/Order", Handle::newArray());
    d.getKey("/Order").appendItem(group);
    return true;
  }
  if (change.action == "reorder") {
    auto order = Handle::newArray();
    for (const auto& id : change.order) {
      auto og = groups.group_of(id);
      if (!og) return false;
      order.appendItem(pdf.getObject(*og));
    }
    // Only the display order is replaced, by a flat list; /OCGs stays as it is, and with it the
    // layer ids.
    default_configuration(properties).replaceKey("/Order", order);
    return true;
  }
  auto og = groups.group_of(change.layer_id);
  if (!og) return false;
  auto group = pdf.getObject(*og);
  if (change.action == "rename") {
    group.replaceKey("/Name", Handle::newUnicodeString(change.name));
    return true;
  }
  if (change.action == "delete") {
    // Without `delete_content` the marked sections stay in the pages, and only the catalog's lists
    // lose the group.
    if (change.delete_content) delete_group_content(pdf, *og);
    remove_from(properties, "/OCGs", *og);
    for (const char* key : {"/ON", "/OFF", "/Order", "/Locked", "/RBGroups"})
      remove_from(default_configuration(properties), key, *og);
    return true;
  }
  return false;
}

}  // namespace

std::optional<DocumentLayers> read_document_layers(std::string_view bytes, std::uint32_t page) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from the caller's buffer without copying it, so `bytes` must stay valid while
    // `pdf` is in use; the result holds strings of its own.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto properties = pdf.getRoot().getKey("/OCProperties");
    const Groups groups = groups_of(properties);
    DocumentLayers read;
    auto d = properties.isDictionary() ? properties.getKey("/D") : Handle::newNull();
    const bool base_off = d.isDictionary() && d.getKey("/BaseState").isNameAndEquals("/OFF");
    for (const auto& [og, id] : groups.ids) {
      auto group = pdf.getObject(og);
      auto name = group.getKey("/Name");
      DocumentLayer layer{id, name.isString() ? name.getUTF8Value() : id, !base_off, false};
      if (d.isDictionary()) {
        // The order of these two checks matches write_states, where /OFF also wins over /ON. If
        // they differed, a layer listed as shown could be written as hidden.
        if (array_holds(d.getKey("/ON"), og)) layer.shown_by_default = true;
        if (array_holds(d.getKey("/OFF"), og)) layer.shown_by_default = false;
        layer.locked = array_holds(d.getKey("/Locked"), og);
      }
      read.layers.push_back(std::move(layer));
    }
    // A document without layers has no members on any page: its page tree (thousands of pages
    // in a long document) is not walked for them.
    if (groups.ids.empty()) return read;
    // The page alone, not the whole page tree, which takes qpdf tens of milliseconds in a
    // document of a few hundred pages.
    auto found = page_by_counts(pdf, page);
    // If the quick lookup gives no page, the whole page list is tried, with `page` counted from 0.
    // A page past its end leaves the members empty, while the layers are still returned.
    if (!found) {
      auto pages = pdf.getAllPages();
      if (page < pages.size()) found = pages[page];
    }
    if (found) {
      QPDFPageObjectHelper shown(*found);
      MemberFinder finder(page, shown.getAttribute("/Resources", false), groups);
      shown.parseContents(&finder);
      read.members = std::move(finder.members);
    }
    return read;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> layer_view_document(std::string_view bytes,
                                               const std::map<std::string, bool>& shown) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto properties = pdf.getRoot().getKey("/OCProperties");
    // With no optional content there is nothing to switch, so the bytes go back unchanged,
    // whatever `shown` holds.
    if (!properties.isDictionary()) return std::string(bytes);
    write_states(pdf, properties, groups_of(properties), shown);
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> changed_layers_document(std::string_view bytes,
                                                   const LayerChange& change) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    // A refused change and an unreadable document both come back as none, so a caller that must
    // tell them apart has to check the change beforehand.
    if (!apply(pdf, change)) return std::nullopt;
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
