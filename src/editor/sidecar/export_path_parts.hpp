// The parts of a path as the export rules read them: its file name, extension, stem and parent
// folder. Paths are the system's byte strings; nothing here touches the file system.
#pragma once

#include <optional>
#include <string_view>

namespace wendle::editor::sidecar {

// Begins with "/" and holds no NUL byte: the system would read a path with one only up to it, so
// such a text names no path of its own.
[[nodiscard]] bool is_absolute_path(std::string_view path);

// Holds no NUL byte, the one byte no path or file name of the system can hold.
[[nodiscard]] bool is_system_path_text(std::string_view path);

// The last component, trailing "/" ignored; none for an empty path, the root, "." and "..".
[[nodiscard]] std::optional<std::string_view> file_name_of(std::string_view path);

// The text after the last "." of a file name; none without a ".", and none when the only "." is
// the first character (".pdf" has no extension).
[[nodiscard]] std::optional<std::string_view> extension_of(std::string_view file_name);

// The file name without its extension; a name without one is its own stem.
[[nodiscard]] std::string_view stem_of(std::string_view file_name);

// Whether the extension is exactly `expected` (three ASCII letters), in any letter case.
[[nodiscard]] bool has_extension(std::string_view path, std::string_view expected);

// Everything before the last component ("/" for a component at the root); none for an empty
// path, the root and a path of one relative component.
[[nodiscard]] std::optional<std::string_view> parent_of(std::string_view path);

}  // namespace wendle::editor::sidecar
