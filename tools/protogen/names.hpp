#pragma once

#include <string>
#include <string_view>

namespace wendle::protogen {

// The error-path form of a schema message name: every underscore removed and the letter after it
// upper-cased ("DtoEditorEditableTextUnitSelection_quadTuple" -> "...SelectionQuadTuple").
std::string upper_camel(std::string_view name);

// The error-path form of a field name: the schema name, except `type`, which the protocol's decode
// errors have always spelled "r#type".
std::string path_field_name(std::string_view name);

// A C++ member name for a schema name: a C++ keyword, or a name the generated code uses itself,
// gets a trailing underscore ("delete" -> "delete_").
std::string member_name(std::string_view name);

// The same for the branch constants of a oneof union, whose own names (index, emplace, ...) are
// reserved as well.
std::string branch_name(std::string_view name);

// A C++ string literal for `text`.
std::string quoted(std::string_view text);

}  // namespace wendle::protogen
