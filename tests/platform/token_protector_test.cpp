// Sealing the account token under a key kept in the keyring or, without one, in a private file.
#include "platform/token_protector.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_file_store.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::platform {
namespace {

// Stands for a desktop where no Secret Service answers.
class ProtectorTestNoKeyring final : public KeyStore {
 public:
  // Fails whatever key it is offered, and it comes first in the list below, so a seal that
  // succeeds got its key from the file store.
  base::Result<ProtectorKey> load_or_keep(const ProtectorKey&) override {
    return base::fail("keyring_unavailable");
  }
};

// The order matters: the keyring comes first and the key file is the fallback. Each call builds
// new stores, so two protectors made for the same folder share only what is on disk. The elements
// are pushed one by one because an initializer list would have to copy the unique_ptrs.
std::vector<std::unique_ptr<KeyStore>> protector_test_stores(const std::filesystem::path& folder) {
  std::vector<std::unique_ptr<KeyStore>> stores;
  stores.push_back(std::make_unique<ProtectorTestNoKeyring>());
  stores.push_back(std::make_unique<KeyFileStore>(folder));
  return stores;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A path that
// cannot be read leaves the zeroed struct alone and gives 0, which matches no expected mode.
unsigned protector_test_mode(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(TokenProtector, WithoutAKeyringTheKeyIsKeptInAPrivateFileThatALaterProcessReads) {
  test::TempDir dir;
  const auto data = dir.path() / "share" / "app";
  const std::string token = "account-token-0123456789";
  std::string blob;
  {
    // The block destroys this protector before the second one is made, so only the blob and the
    // key file carry over.
    TokenProtector first(protector_test_stores(data));
    auto sealed = first.protect(token);
    ASSERT_TRUE(sealed) << sealed.error().code << ": " << sealed.error().detail;
    blob = *sealed;
    auto again = first.protect(token);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, blob) << "every blob has its own nonce";
  }
  // Where char is signed this byte would read as -1 and never equal 0xFF, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(blob[0]), 0xFF);
  EXPECT_EQ(blob.find(token), std::string::npos);
  EXPECT_EQ(protector_test_mode(data), 0700u);
  EXPECT_EQ(protector_test_mode(data / kTokenKeyFileName), 0600u);
  EXPECT_EQ(std::filesystem::file_size(data / kTokenKeyFileName), ProtectorKey::kSize);

  TokenProtector later(protector_test_stores(data));
  auto opened = later.unprotect(blob);
  ASSERT_TRUE(opened) << opened.error().code;
  EXPECT_EQ(*opened, token);
}

TEST(TokenProtector, RefusesEveryBlobItDidNotSealUnaltered) {
  test::TempDir dir;
  TokenProtector protector(protector_test_stores(dir.path() / "mine"));
  TokenProtector other(protector_test_stores(dir.path() / "other"));
  auto blob = protector.protect("account-token");
  auto foreign = other.protect("account-token");
  ASSERT_TRUE(blob && foreign);
  // Flipping the lowest bit always changes the byte, so no case can equal the real blob by chance.
  auto flipped = [&](std::size_t at) {
    std::string copy = *blob;
    copy[at] = static_cast<char>(copy[at] ^ 0x01);
    return copy;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"plain text", "account-token"},
      {"header only", blob->substr(0, 2)},
      {"truncated", blob->substr(0, blob->size() - 1)},
      {"another version", flipped(1)},
      {"altered nonce", flipped(2)},
      {"altered text", flipped(15)},
      {"altered tag", flipped(blob->size() - 1)},
      {"sealed under another key", *foreign},
  };
  for (const auto& [name, content] : cases) {
    auto opened = protector.unprotect(content);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error().code, kProtectedTokenInvalid) << name;
  }
  // Shows that the refusals above come from the changed bytes, not from a protector that opens
  // nothing.
  EXPECT_TRUE(protector.unprotect(*blob)) << "the blob itself still opens";
}

// The key is looked up once and then kept: losing the key file later changes nothing for this
// process. A failed lookup is not kept: the next call tries again.
TEST(TokenProtector, KeepsAFoundKeyAndRetriesAFailedLookup) {
  test::TempDir dir;
  const auto data = dir.path() / "app";
  // A regular file at this path keeps the store from making its folder, so both stores fail.
  std::ofstream(data) << "a file where the folder should be";
  TokenProtector protector(protector_test_stores(data));
  auto blocked = protector.protect("account-token");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, kTokenKeyUnavailable);

  // The same protector is used again, so this succeeds only if the earlier failure was not
  // remembered.
  std::filesystem::remove(data);
  auto blob = protector.protect("account-token");
  ASSERT_TRUE(blob) << blob.error().detail;
  // With the file gone, a second lookup could only produce a different key, and the blob would not
  // open.
  std::filesystem::remove(data / kTokenKeyFileName);
  auto opened = protector.unprotect(*blob);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, "account-token");
}

TEST(TokenProtector, AKeyFileOfTheWrongLengthIsReplacedByANewKey) {
  test::TempDir dir;
  // Five bytes, which is not a whole key.
  std::ofstream(dir.path() / kTokenKeyFileName) << "short";
  TokenProtector protector(protector_test_stores(dir.path()));
  ASSERT_TRUE(protector.protect("account-token"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / kTokenKeyFileName), ProtectorKey::kSize);
}

}  // namespace
}  // namespace wendle::platform
