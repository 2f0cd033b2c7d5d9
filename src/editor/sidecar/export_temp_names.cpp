/*
 * Builds the names of temporary export files, with a leading dot that hides them in usual
 * listings. The process id and random bytes keep simultaneous writes to one target apart, so only
 * the stem is shortened when a name is too long.
 */
#include "editor/sidecar/export_temp_names.hpp"

#include <unistd.h>

#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "base/utf8.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/unicode_text.hpp"

namespace wendle::editor::sidecar {

std::string_view temp_stem_of(std::string_view target, std::string_view fallback) {
  const auto name = file_name_of(target);
  if (!name) return fallback;
  const std::string_view stem = stem_of(*name);
  // A stem that is not UTF-8 is replaced, since export_temp_name may have to cut it between
  // characters.
  return base::is_valid_utf8(stem) ? stem : fallback;
}

std::string export_temp_name(std::string_view stem, std::int64_t pid,
                             const std::array<std::uint8_t, 8>& random) {
  std::string tail = ".";
  tail += std::to_string(pid);
  tail += '.';
  tail += base::to_hex(random);
  tail += ".tmp";
  // The 1 is the leading dot. With pid 4321 the tail takes 26 bytes (1 + 4 + 1 + 16 + 4), leaving
  // the stem the limit less 27.
  const std::size_t room = kFileNameMaxBytes - 1 - tail.size();
  if (stem.size() > room) stem = stem.substr(0, complete_prefix_length(stem.substr(0, room)));
  std::string name = ".";
  name += stem;
  name += tail;
  return name;
}

base::Result<std::string> fresh_export_temp_name(std::string_view stem) {
  std::array<std::uint8_t, 8> random{};
  if (auto filled = base::fill_random_bytes(random); !filled) return base::fail(filled.error());
  return export_temp_name(stem, static_cast<std::int64_t>(::getpid()), random);
}

std::string artifact_export_temp_name(const base::Uuid& uuid) {
  return ".pdf-export-" + uuid.hex() + ".tmp";
}

}  // namespace wendle::editor::sidecar
