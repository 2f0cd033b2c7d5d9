// The Word package around a document's main part: its content types, its relationships, its
// styles and its pictures (word/media), zipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/engine/conversion/pdf_image.hpp"

namespace wendle::standin {

std::optional<std::string> word_package(const std::string& document_xml,
                                        const std::string& styles_xml,
                                        const std::vector<PictureFile>& pictures);

}  // namespace wendle::standin
