// Reading a PDF file that a request names by its absolute path (the shell has authorised it). A
// refusal never names the path: details never carry paths.
#pragma once

#include <expected>
#include <string>

#include "standin/engine/protocol/detailed_refusal.hpp"

namespace wendle::standin {

// The file's bytes. Refused: a path that is empty or not absolute (INVALID_ARGUMENT
// `editor_path_invalid`, naming `field`), a file that is missing, not a regular file or unreadable
// (NOT_FOUND `editor_file_unreadable`), one larger than the engine takes (FAILED_PRECONDITION
// `editor_document_too_large`). Every detail carries `request_id`.
std::expected<std::string, DetailedRefusal> read_document_file(const std::string& path,
                                                               const std::string& request_id,
                                                               const std::string& field);

}  // namespace wendle::standin
