// The asset ids under which the engine hands out a document's own font programs: "font-pdf-",
// then the session id, the revision id and the program's object number and generation, joined
// by dots (session and revision ids hold none). The id names one revision, so a reader may keep
// the bytes for as long as it shows that revision.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "standin/engine/fonts/web_font_program.hpp"

namespace wendle::standin {

inline constexpr std::string_view kDocumentFontAssetPrefix = "font-pdf-";

struct DocumentFontAsset {
  std::string session_id;
  std::string revision_id;
  FontProgramRef program;
};

std::string document_font_asset_id(const DocumentFontAsset& asset);

// The parts of an id document_font_asset_id wrote; none for anything else.
std::optional<DocumentFontAsset> parse_document_font_asset_id(std::string_view asset_id);

}  // namespace wendle::standin
