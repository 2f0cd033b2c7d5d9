// The names of the temporary files that exports are written to before they take the target's
// place. Both begin with "." and lie in the target's folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/uuid.hpp"

namespace wendle::editor::sidecar {

// The longest file name the system accepts, in bytes.
inline constexpr std::size_t kFileNameMaxBytes = 255;

// The stem a write's temporary name carries: the target's file stem, or `fallback` when the
// target has no file name or its stem is not UTF-8.
[[nodiscard]] std::string_view temp_stem_of(std::string_view target, std::string_view fallback);

// ".<stem>.<pid>.<16 hex digits of the random bytes, in order>.tmp". A stem too long for the
// name to fit kFileNameMaxBytes is cut, on a character boundary, to what fits.
[[nodiscard]] std::string export_temp_name(std::string_view stem, std::int64_t pid,
                                           const std::array<std::uint8_t, 8>& random);

// The same with this process's id and fresh random bytes; fails when the system gives none.
[[nodiscard]] base::Result<std::string> fresh_export_temp_name(std::string_view stem);

// ".pdf-export-<the UUID's 32 hex digits>.tmp", the temporary name of a document export.
[[nodiscard]] std::string artifact_export_temp_name(const base::Uuid& uuid);

}  // namespace wendle::editor::sidecar
