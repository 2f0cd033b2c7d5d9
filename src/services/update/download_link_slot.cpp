/*
 * Stores the offered link and later opens it, holding the lock just long enough to assign or copy
 * the string. Validation and `open` work on the copy, so a slow or failing `open` neither blocks
 * the slot nor breaks its lock.
 */
#include "services/update/download_link_slot.hpp"

#include "services/update/download_url.hpp"
#include "services/update/update_errors.hpp"

namespace wendle::services::update {
namespace {

base::Result<std::optional<std::string>> copy_download_link(DownloadLinkSlot& slot) {
  auto locked = slot.lock();
  if (locked.poisoned) return base::fail(kUpdateStateFailed);
  return *locked.guard;
}

}  // namespace

base::Result<> remember_download_link(DownloadLinkSlot& slot, std::optional<std::string> link) {
  auto locked = slot.lock();
  if (locked.poisoned) return base::fail(kUpdateStateFailed);
  *locked.guard = std::move(link);
  return {};
}

base::Result<> open_download_link(DownloadLinkSlot& slot,
                                  const std::function<base::Result<>(std::string_view)>& open) {
  auto link = copy_download_link(slot);
  if (!link) return base::fail(link.error());
  // An empty optional means that no link is stored; a broken lock was reported by the check
  // before.
  if (!*link) return base::fail(kUpdateNoDownload);
  // remember_download_link stores its text unchecked, so this check covers whatever a caller put
  // there.
  auto url = validate_download_url(**link);
  if (!url) return base::fail(url.error());
  return open(url->text);
}

}  // namespace wendle::services::update
