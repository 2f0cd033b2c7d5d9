#pragma once

#include <string>

#include "schema_model.hpp"

namespace wendle::protogen {

// The header of one schema file: its enums and one value struct per message, with the
// declarations of the message operations.
std::string write_header(const SchemaModel& model, const FileModel& file);

// The header that includes every generated message header.
std::string write_all_header(const SchemaModel& model);

}  // namespace wendle::protogen
