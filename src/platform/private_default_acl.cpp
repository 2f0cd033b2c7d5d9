#include "platform/private_default_acl.hpp"

#include <sys/xattr.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace wendle::platform {
namespace {

// The kernel's form of an access list (linux/posix_acl_xattr.h): a version, then entries of a
// tag, permission bits and an id, little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kOwner = 0x01;
constexpr std::uint16_t kOwningGroup = 0x04;
constexpr std::uint16_t kOthers = 0x20;
constexpr std::uint32_t kNoId = 0xffffffff;

struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};

}  // namespace

bool keep_new_entries_private(int folder) {
  constexpr std::array<AclEntry, 3> kEntries{
      {{kOwner, 07, kNoId}, {kOwningGroup, 0, kNoId}, {kOthers, 0, kNoId}}};
  static_assert(std::endian::native == std::endian::little, "the list is written as it lies");
  std::array<unsigned char, sizeof(kAclVersion) + sizeof(kEntries)> value{};
  std::memcpy(value.data(), &kAclVersion, sizeof(kAclVersion));
  std::memcpy(value.data() + sizeof(kAclVersion), kEntries.data(), sizeof(kEntries));
  return ::fsetxattr(folder, "system.posix_acl_default", value.data(), value.size(), 0) == 0;
}

}  // namespace wendle::platform
