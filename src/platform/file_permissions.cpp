/*
 * Works out the permission bits for a written file and sets them through its open descriptor. The
 * bits come from the file being replaced, or from the process's umask when there is no regular
 * file to copy from.
 */
#include "platform/file_permissions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/read_file_if_present.hpp"

namespace wendle::platform {
namespace {

constexpr unsigned kPermissionBits = 0777;
constexpr unsigned kFallbackMode = 0600;
// /proc/self/status is a few KiB.
constexpr std::size_t kStatusMaxBytes = 64 * 1024;

// The umask from the "Umask:" line of /proc/self/status (octal, as "0022").
std::optional<unsigned> current_umask() {
  auto status = read_file_if_present("/proc/self/status", kStatusMaxBytes);
  if (!status || !*status) return std::nullopt;
  const std::string_view text = **status;
  // The leading newline ties the match to the start of a line.
  constexpr std::string_view kField = "\nUmask:";
  const std::size_t at = text.find(kField);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = text.substr(at + kField.size());
  // With nothing but blanks left, find_first_not_of gives npos; min then drops the whole text, and
  // from_chars fails on what remains.
  value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
  unsigned mask = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), mask, 8);
  if (error != std::errc() || end == value.data()) return std::nullopt;
  return mask & kPermissionBits;
}

}  // namespace

unsigned new_file_mode() {
  const auto mask = current_umask();
  // Under umask 0022 this is 0666 & ~0022 = 0644.
  return mask ? 0666 & ~*mask : kFallbackMode;
}

void take_permissions_of(int fd, const std::filesystem::path& replaced) {
  struct stat info {};
  if (::stat(replaced.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    give_new_file_mode(fd);
    return;
  }
  // The group first: changing it may clear bits that the mode then sets again.
  struct stat own {};
  // The group is changed only when it differs; the uid of -1 leaves the owner alone.
  if (::fstat(fd, &own) == 0 && own.st_gid != info.st_gid)
    (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
  (void)::fchmod(fd, info.st_mode & kPermissionBits);
}

void give_new_file_mode(int fd) { (void)::fchmod(fd, new_file_mode()); }

}  // namespace wendle::platform
