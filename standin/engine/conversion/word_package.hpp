// The Word package around a document's main part: its content types, its relationships, its
// styles, its header and footer and its pictures (word/media), zipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/engine/conversion/pdf_image.hpp"
#include "standin/engine/conversion/word_document.hpp"

namespace wendle::standin {

std::optional<std::string> word_package(const WordBody& body, const std::string& styles_xml,
                                        const std::vector<PictureFile>& pictures);

}  // namespace wendle::standin
