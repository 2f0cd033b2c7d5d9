#pragma once

#include <string>
#include <vector>

#include "schema_model.hpp"

namespace wendle::protogen {

// The definitions of the message operations of `messages`, all of one file, as one source file.
std::string write_source(const SchemaModel& model, const FileModel& file,
                         const std::vector<const MessageModel*>& messages, int part);

// The by-name registry of every message type and the table of the services' methods, with the
// typed method descriptions in a header of their own.
std::string write_registry_source(const SchemaModel& model);
std::string write_methods_header(const SchemaModel& model);

}  // namespace wendle::protogen
