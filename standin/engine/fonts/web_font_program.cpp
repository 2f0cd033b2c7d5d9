#include "standin/engine/fonts/web_font_program.hpp"

#include <array>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace wendle::standin {
namespace {

std::optional<FontProgramRef> indirect_stream(QPDFObjectHandle program) {
  if (!program.isStream() || !program.isIndirect()) return std::nullopt;
  return FontProgramRef{program.getObjectID(), program.getGeneration()};
}

// An sfnt's first four bytes: TrueType outlines, Apple's TrueType, OpenType with CFF outlines,
// a collection.
bool is_sfnt(std::string_view bytes) {
  constexpr std::array<std::string_view, 4> tags = {std::string_view("\0\1\0\0", 4), "true", "OTTO",
                                                    "ttcf"};
  const std::string_view head = bytes.substr(0, 4);
  for (std::string_view tag : tags) {
    if (head == tag) return true;
  }
  return false;
}

}  // namespace

std::optional<FontProgramRef> web_font_program(QPDFObjectHandle descriptor) {
  // qpdf reports a damaged descriptor by throwing; such a font has no loadable program.
  try {
    if (!descriptor.isDictionary()) return std::nullopt;
    if (auto truetype = indirect_stream(descriptor.getKey("/FontFile2"))) return truetype;
    auto program = descriptor.getKey("/FontFile3");
    if (!program.isStream()) return std::nullopt;
    auto subtype = program.getDict().getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/OpenType") return std::nullopt;
    return indirect_stream(program);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> web_font_program_bytes(std::string_view pdf, FontProgramRef program) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    // The buffer is not copied: the bytes outlive the document.
    document.processMemoryFile("document", pdf.data(), pdf.size());
    auto stream = document.getObjectByID(program.object, program.generation);
    if (!stream.isStream()) return std::nullopt;
    auto data = stream.getStreamData(qpdf_dl_generalized);
    std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (!is_sfnt(bytes)) return std::nullopt;
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
