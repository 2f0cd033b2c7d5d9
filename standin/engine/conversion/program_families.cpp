#include "standin/engine/conversion/program_families.hpp"

#include <exception>
#include <string>

namespace wendle::standin {
namespace {

// The font dictionaries of `resources`, by their base font without a subset prefix.
void add_fonts(QPDFObjectHandle resources, std::map<std::string, QPDFObjectHandle>& fonts) {
  if (!resources.isDictionary()) return;
  QPDFObjectHandle dictionary = resources.getKey("/Font");
  if (!dictionary.isDictionary()) return;
  for (auto& [key, font] : dictionary.ditems()) {
    if (!font.isDictionary() || !font.getKey("/BaseFont").isName()) continue;
    fonts.emplace(without_subset_prefix(font.getKey("/BaseFont").getName().substr(1)), font);
  }
}

// The stream of the program a font embeds: a simple font's own, a composite font's descendant's.
QPDFObjectHandle program_of(QPDFObjectHandle font) {
  QPDFObjectHandle described = font;
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1)
      return QPDFObjectHandle::newNull();
    described = descendants.getArrayItem(0);
  }
  if (!described.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle descriptor = described.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return QPDFObjectHandle::newNull();
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    QPDFObjectHandle stream = descriptor.getKey(key);
    if (stream.isStream()) return stream;
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace

void ProgramFamilies::name(QPDFPageObjectHelper page, std::vector<LayoutWord>& words) {
  std::map<std::string, QPDFObjectHandle> fonts;
  try {
    add_fonts(page.getAttribute("/Resources", false), fonts);
    page.forEachFormXObject(true,
                            [&](QPDFObjectHandle& form, QPDFObjectHandle&, const std::string&) {
                              add_fonts(form.getDict().getKey("/Resources"), fonts);
                            });
  } catch (const std::exception&) {
    // A page whose resources do not read names no families: its words keep their fonts' names.
  }
  for (LayoutWord& word : words) {
    auto font = fonts.find(word.font);
    if (font != fonts.end()) word.program = of_font(font->second);
  }
}

std::optional<ProgramFamily> ProgramFamilies::of_font(QPDFObjectHandle font) {
  try {
    QPDFObjectHandle program = program_of(font);
    if (!program.isStream()) return std::nullopt;
    // A direct stream has no number of its own to be known by.
    const bool kept = program.isIndirect();
    if (auto known = read_.find(program.getObjGen()); kept && known != read_.end())
      return known->second;
    auto data = program.getStreamData(qpdf_dl_generalized);
    auto family =
        read_program_family({reinterpret_cast<const char*>(data->getBuffer()), data->getSize()});
    if (kept) read_.emplace(program.getObjGen(), family);
    return family;
  } catch (const std::exception&) {
    // A font whose program does not read names no family.
    return std::nullopt;
  }
}

}  // namespace wendle::standin
