// Deleting library fonts, at once or once no session references them any more.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "base/path_safe_id.hpp"
#include "editor/sidecar/font_asset_id.hpp"
#include "editor/sidecar/font_library.hpp"
#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace fs = std::filesystem;

// Compares exact spellings, so the id must already be normalized. The caller holds the lifecycle
// lock.
bool is_font_referenced(const FontLifecycle& lifecycle, const std::string& asset_id) {
  return std::ranges::any_of(lifecycle.font_references,
                             [&](const auto& entry) { return entry.second.contains(asset_id); });
}

// The deferred ids no session references any more, in the deferred set's order.
std::vector<std::string> collect_font_references(const FontLifecycle& lifecycle) {
  // The ids are copied out because set_font_references erases from the deferred set while it walks
  // this result; erasing during a walk of the set itself would invalidate the iterator.
  std::vector<std::string> due;
  for (const std::string& asset_id : lifecycle.deferred_font_deletions)
    if (!is_font_referenced(lifecycle, asset_id)) due.push_back(asset_id);
  return due;
}

// The first invalid id fails the whole list, and this runs before the lock is taken, so a bad list
// changes no references.
base::Result<std::set<std::string>> normalized_reference_set(
    const std::vector<std::string>& asset_ids) {
  std::set<std::string> out;
  for (const std::string& asset_id : asset_ids) {
    auto normalized = normalize_font_asset_id(asset_id);
    if (!normalized) return base::fail(normalized.error());
    out.insert(std::move(*normalized));
  }
  return out;
}

}  // namespace

base::Result<bool> delete_font_asset_files(const fs::path& folder, std::string_view digits) {
  static constexpr std::array<std::string_view, 4> kExtensions{"ttf", "otf", "ttc", "otc"};
  bool removed = false;
  for (std::string_view extension : kExtensions) {
    const fs::path file = folder / (std::string(digits) + "." + std::string(extension));
    std::error_code error;
    // symlink_status does not follow links, so a link or folder under this name is left alone. A
    // missing file or a failed status query is skipped in the same way.
    if (fs::symlink_status(file, error).type() != fs::file_type::regular) continue;
    // Files removed under earlier extensions stay removed when a later one fails; a repeated call
    // skips them and goes on.
    if (::unlink(file.c_str()) != 0)
      return base::fail(kEditorFontDeleteFailed, platform::system_error_text(errno));
    removed = true;
  }
  return removed;
}

base::Result<FontDeletion> delete_font_asset(SidecarManagerState& state, std::string_view asset_id,
                                             const FontLibraryDir& library_dir) {
  auto id = normalize_font_asset_id(asset_id);
  if (!id) return base::fail(id.error());
  auto folder = library_dir();
  if (!folder) return base::fail(folder.error());

  // Held until return, across the unlinking too, so set_font_references cannot add a reference
  // between the check and the removal. The folder is resolved beforehand, outside the lock.
  auto locked = state.font_lifecycle.lock();
  if (locked.poisoned) return base::fail(kEditorFontLifecyclePoisoned);
  FontLifecycle& lifecycle = *locked.guard;
  if (is_font_referenced(lifecycle, *id)) {
    lifecycle.deferred_font_deletions.insert(*id);
    return FontDeletion::deferred;
  }
  auto removed = delete_font_asset_files(*folder, font_asset_digits(*id));
  if (!removed) return base::fail(removed.error());
  // A deferred entry stays when nothing was found: the files may yet appear through an import.
  if (!*removed) return base::fail(kEditorFontAssetNotFound);
  // An earlier deletion may have left its entry here. If it stayed, a later set_font_references
  // would delete the font again after a new import.
  lifecycle.deferred_font_deletions.erase(*id);
  return FontDeletion::deleted;
}

base::Result<std::vector<std::string>> set_font_references(
    SidecarManagerState& state, std::string_view session_id,
    const std::vector<std::string>& asset_ids, const FontLibraryDir& library_dir) {
  if (!base::is_path_safe_id(session_id)) return base::fail(kEditorFontReferenceSessionInvalid);
  // Counted before duplicates collapse.
  if (asset_ids.size() > kFontReferencesMax) return base::fail(kEditorFontReferencesTooMany);
  auto references = normalized_reference_set(asset_ids);
  if (!references) return base::fail(references.error());
  auto folder = library_dir();
  if (!folder) return base::fail(folder.error());

  auto locked = state.font_lifecycle.lock();
  if (locked.poisoned) return base::fail(kEditorFontLifecyclePoisoned);
  FontLifecycle& lifecycle = *locked.guard;
  if (references->empty()) {
    lifecycle.font_references.erase(std::string(session_id));
  } else {
    lifecycle.font_references[std::string(session_id)] = std::move(*references);
  }

  // All deferred ids are considered, not just those this session gave up. If sessions A and B both
  // use a deferred font, A's empty list deletes nothing, and B's empty list then deletes it.
  std::vector<std::string> deleted;
  for (const std::string& asset_id : collect_font_references(lifecycle)) {
    auto id = normalize_font_asset_id(asset_id);
    if (!id) return base::fail(id.error());
    // Files already gone count as deleted: the deferral is what ends here.
    auto removed = delete_font_asset_files(*folder, font_asset_digits(*id));
    // The new references are already stored at this point. This id and those after it remain
    // deferred, so the next call, for whichever session, tries them again.
    if (!removed) return base::fail(removed.error());
    lifecycle.deferred_font_deletions.erase(asset_id);
    deleted.push_back(asset_id);
  }
  return deleted;
}

}  // namespace wendle::editor::sidecar
