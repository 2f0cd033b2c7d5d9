/*
 * Judges a decoded reply step by step: its code, its data, whether it announces an upgrade, and
 * then that upgrade's product family, version and link. The first failed check returns, so each
 * later one can rely on those before it. The upgrade is moved into the result after the last check
 * has passed.
 */
#include "services/update/parse_update_response.hpp"

#include <algorithm>

#include "services/update/download_url.hpp"
#include "services/update/update_errors.hpp"
#include "services/update/version_number.hpp"

namespace wendle::services::update {
namespace {

// Empty text counts as blank too, because all_of holds for an empty range.
bool is_blank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

}  // namespace

base::Result<types::UpdateCheckResult> parse_update_response(types::CheckResponse reply,
                                                             std::string_view current_version) {
  types::UpdateCheckResult result{.current_version = std::string(current_version)};
  if (reply.code != 0) return base::fail(kUpdateCheckFailed, "reply code not 0");
  if (!reply.data) return base::fail(kUpdateInvalidResponse, "no data");
  // Leaves before `current_version` is parsed, so an unreadable version does not spoil a reply
  // without an upgrade.
  if (!reply.data->is_upgrade) return result;
  auto& upgrade = reply.data->upgrade;
  if (!upgrade) return base::fail(kUpdateInvalidResponse, "upgrade announced but missing");
  if (upgrade->bundle != kProductBundle) {
    return base::fail(kUpdateInvalidResponse, "upgrade for another product family");
  }
  if (is_blank(upgrade->version)) return base::fail(kUpdateInvalidResponse, "blank version");
  const auto current = version_number(current_version);
  if (!current) return base::fail(current.error());
  // An equal number is refused as well: with 7 running, an offer of 7 fails and 8 passes.
  if (upgrade->version_num <= *current) {
    return base::fail(kUpdateInvalidResponse, "upgrade not newer");
  }
  // Just the verdict matters here; the upgrade keeps its link as received, and open_download_link
  // normalises it before opening.
  const auto link = validate_download_url(upgrade->download_url);
  if (!link) return base::fail(link.error());
  result.upgrade = std::move(upgrade);
  return result;
}

}  // namespace wendle::services::update
