// The font library: a folder of fonts the user imported, shared with the sidecar, which names
// them in its catalog by asset id. Files are content-addressed: "<sha256 hex>.<extension>", the
// asset id "font-local-<sha256 hex>", so one font imported twice is one file. The shell writes and
// deletes the files; deleting a font that an open document uses waits until no session
// references it.
//
// Plain synchronous functions for any worker thread; none talks to the sidecar. The catalog the
// sidecar sends is read by types::parse_font_catalog.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "editor/sidecar/font_library_errors.hpp"
#include "editor/sidecar/sidecar_manager_state.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::editor::sidecar {

// The library folder, resolved (and created) at the moment it is needed; its failure is passed on.
using FontLibraryDir = std::function<base::Result<std::filesystem::path>()>;

// The largest font the library takes: 64 MiB.
inline constexpr std::uint64_t kFontFileMaxBytes = 67'108'864;
// Reference sets hold at most this many ids per update.
inline constexpr std::size_t kFontReferencesMax = 256;

// A font file opened once and checked on that descriptor, so that what is read is what was
// checked, whatever happens to the path meanwhile.
struct CheckedFontFile {
  platform::UniqueFd fd;
  std::string extension;  // lower case
};

// Checks, in this order: the path names something ("editor_font_file_unavailable"); it is absolute,
// has a font extension and names a regular file that is not itself a symbolic link
// ("editor_font_file_invalid"); it holds 1 byte to 64 MiB ("editor_font_file_size_invalid").
[[nodiscard]] base::Result<CheckedFontFile> validate_font_file(const std::filesystem::path& path);

// Checks the file and copies it into `folder` under its digest, unless that name is published
// already. The copy goes to a temporary file of its own, is synced and takes the name only while
// it is free (platform::publish_new_file), so no reader ever sees a partial font and nothing
// already there is replaced; an import that loses the race to another import of the same bytes
// succeeds. Library files are readable by their owner alone.
[[nodiscard]] base::Result<> import_font_file(const std::filesystem::path& path,
                                              const std::filesystem::path& folder);

// The user's pick: checked before the library folder is resolved, then imported.
[[nodiscard]] base::Result<> import_font_from_path(const std::filesystem::path& font_path,
                                                   const FontLibraryDir& library_dir);

// The font of `system_folders` (platform::list_system_fonts) whose system font id is `font_id`
// ("editor_system_font_not_found"), imported. A listed link is imported as the file it resolves
// to when that file lies under one of the folders too; any other link is refused as a link.
[[nodiscard]] base::Result<> import_system_font(
    const std::vector<std::filesystem::path>& system_folders, std::string_view font_id,
    const FontLibraryDir& library_dir);

enum class FontDeletion { deleted, deferred };

// Deletes the asset's files, or, while a session references the asset, records the deletion to
// happen once no session does. Ids are taken in either case of hexadecimal digit and kept in
// lower case. "editor_font_asset_not_found" when nothing was there to delete.
[[nodiscard]] base::Result<FontDeletion> delete_font_asset(SidecarManagerState& state,
                                                           std::string_view asset_id,
                                                           const FontLibraryDir& library_dir);

// Removes "<digits>.ttf", ".otf", ".ttc" and ".otc" where they are regular files; whether any was.
// The first removal that fails stops with "editor_font_delete_failed".
[[nodiscard]] base::Result<bool> delete_font_asset_files(const std::filesystem::path& folder,
                                                         std::string_view digits);

// Replaces the set of assets the session uses (an empty list drops the session's entry), then
// deletes every deferred asset no session references any more; the ids deleted now.
[[nodiscard]] base::Result<std::vector<std::string>> set_font_references(
    SidecarManagerState& state, std::string_view session_id,
    const std::vector<std::string>& asset_ids, const FontLibraryDir& library_dir);

}  // namespace wendle::editor::sidecar
