// The account token file: sealed on disk, replaced whole, and every unreadable form refused.
#include "services/account/auth_token.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_file_store.hpp"
#include "services/account/auth_errors.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::services::account {
namespace {

// Stands for a desktop where no Secret Service answers, so the key goes to the key file.
class AuthTokenTestNoKeyring final : public platform::KeyStore {
 public:
  // The offered key is ignored and the call always fails, which makes the protector go on to its
  // next store.
  base::Result<platform::ProtectorKey> load_or_keep(const platform::ProtectorKey&) override {
    return base::fail("keyring_unavailable");
  }
};

// The order counts: the failing keyring stands first, so a token can be sealed only if the
// protector falls back to the key file in the folder.
std::vector<std::unique_ptr<platform::KeyStore>> auth_token_test_stores(
    const std::filesystem::path& folder) {
  std::vector<std::unique_ptr<platform::KeyStore>> stores;
  stores.push_back(std::make_unique<AuthTokenTestNoKeyring>());
  stores.push_back(std::make_unique<platform::KeyFileStore>(folder));
  return stores;
}

class AuthTokenTest : public testing::Test {
 protected:
  std::string file_contents() const {
    std::ifstream in(token_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Writes past write_auth_token, so the content is neither sealed nor counted as a revocation.
  // The folder is created first because no token may have been written yet.
  void put_file(std::string_view content) const {
    std::filesystem::create_directories(data);
    std::ofstream(token_file, std::ios::binary) << content;
  }
  static unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type and keeps the permission bits: a regular file of mode 0100600
    // gives 0600.
    return info.st_mode & 07777;
  }

  // Each member below is built from the ones above it, so their order must stay.
  test::TempDir dir;
  std::filesystem::path data = dir.path() / "share" / "com.velmora.orvane.wendle";
  std::filesystem::path token_file = data / kAuthTokenFileName;
  platform::TokenProtector protector{auth_token_test_stores(data)};
  int revocations = 0;
  AuthTokenStorage storage{data, protector, [this] { ++revocations; }};
};

TEST_F(AuthTokenTest, AWrittenTokenIsReadBackButNeverLiesInTheFileInClear) {
  const std::string token = "tok-3f9a2c71e8b04d5a";
  ASSERT_TRUE(write_auth_token(storage, token));
  // Storing a token revokes once, even when there was none before.
  EXPECT_EQ(revocations, 1);
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(token_file), 0600u);
  EXPECT_EQ(file_contents().find(token), std::string::npos);
  // A piece from the middle of the token is searched for as well, so a file that held only part of
  // it in clear would also fail.
  EXPECT_EQ(file_contents().find("3f9a2c71"), std::string::npos);

  auto read = read_auth_token(storage);
  ASSERT_TRUE(read) << read.error().code << ": " << read.error().detail;
  EXPECT_EQ(*read, token);
  EXPECT_EQ(stored_auth_token(storage), token);
  EXPECT_EQ(revocations, 1) << "reading revokes nothing";

  // A later process finds the same key in the key file.
  platform::TokenProtector later_protector(auth_token_test_stores(data));
  // Shares nothing with the first storage but the folder, and its empty callback leaves the
  // counter alone.
  AuthTokenStorage later{data, later_protector, [] {}};
  EXPECT_EQ(stored_auth_token(later), token);

  ASSERT_TRUE(write_auth_token(storage, "second"));
  EXPECT_EQ(stored_auth_token(storage), "second");
}

TEST_F(AuthTokenTest, NoFileIsSignedOutAndClearingRemovesTheFileAndRevokesEachTime) {
  auto none = read_auth_token(storage);
  ASSERT_TRUE(none);
  // A missing file reads as an empty token without error, whereas stored_auth_token turns the same
  // state into no value.
  EXPECT_EQ(*none, "");
  EXPECT_EQ(stored_auth_token(storage), std::nullopt);
  EXPECT_TRUE(clear_auth_token(storage)) << "no file counts as deleted";
  EXPECT_EQ(revocations, 1);

  ASSERT_TRUE(write_auth_token(storage, "token"));
  ASSERT_TRUE(clear_auth_token(storage));
  EXPECT_FALSE(std::filesystem::exists(token_file));
  EXPECT_EQ(stored_auth_token(storage), std::nullopt);
  // One for clearing without a file, one for the write and one for clearing the written token.
  EXPECT_EQ(revocations, 3);
}

TEST_F(AuthTokenTest, ContentThatIsNeitherAnUnalteredBlobNorUtf8TextFailsAndStaysAsItWas) {
  ASSERT_TRUE(write_auth_token(storage, "account-token"));
  const std::string blob = file_contents();
  std::string tampered_tag = blob;
  // Flipping a single bit of the last byte must be enough for the blob to be refused.
  tampered_tag.back() = static_cast<char>(tampered_tag.back() ^ 0x01);
  // The first three contents start with the byte FF like a sealed token and fail as blobs. The
  // last starts as plain text, but C3 must be followed by a continuation byte and 28 is none.
  const std::pair<const char*, std::string> cases[] = {
      {"foreign blob", "\xFF\x01" + std::string(40, 'x')},
      {"truncated", blob.substr(0, blob.size() - 3)},
      {"tampered tag", tampered_tag},
      {"not UTF-8", "tok\xC3\x28"},
  };
  for (const auto& [name, content] : cases) {
    put_file(content);
    auto read = read_auth_token(storage);
    ASSERT_FALSE(read) << name;
    // The two readers differ here: read_auth_token reports the failure, stored_auth_token only
    // says that there is no usable token.
    EXPECT_EQ(read.error().code, kAuthStorageReadFailed) << name;
    EXPECT_EQ(stored_auth_token(storage), std::nullopt) << name;
    EXPECT_EQ(file_contents(), content) << name << ": a failed read rewrites nothing";
  }
}

TEST_F(AuthTokenTest, APlainTokenOfAnEarlierVersionIsTakenTrimmedAndSealedAtOnce) {
  put_file(" legacy-token\r\n");
  auto read = read_auth_token(storage);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "legacy-token");
  // FF never occurs in UTF-8 text, so as a first byte it tells a sealed file from a plain one.
  EXPECT_EQ(static_cast<unsigned char>(file_contents().front()), 0xFF);
  EXPECT_EQ(file_contents().find("legacy-token"), std::string::npos);
  EXPECT_EQ(mode_of(token_file), 0600u);
  EXPECT_EQ(stored_auth_token(storage), "legacy-token");
  // Sealing the old content again keeps the same token, so nothing is revoked.
  EXPECT_EQ(revocations, 0);

  put_file(" \t\n");
  auto blank = read_auth_token(storage);
  ASSERT_TRUE(blank);
  EXPECT_EQ(*blank, "");
  EXPECT_EQ(file_contents(), " \t\n") << "white space alone is signed out and left as it is";
}

TEST_F(AuthTokenTest, StorageFailuresHaveTheirCodesAndStillRevoke) {
  ASSERT_TRUE(write_auth_token(storage, "old-token"));

  // A folder in the file's place: the rename fails and no temporary file is left beside it.
  std::filesystem::remove(token_file);
  // The directory gets a file inside because an empty one could simply be removed, and then
  // clearing would succeed.
  std::filesystem::create_directory(token_file);
  std::ofstream(token_file / "keep") << "x";
  auto written = write_auth_token(storage, "new-token");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, kAuthStorageWriteFailed);
  auto cleared = clear_auth_token(storage);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().code, kAuthStorageClearFailed);
  auto read = read_auth_token(storage);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, kAuthStorageReadFailed);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    names.push_back(entry.path().filename().string());
  // Directory entries come in no fixed order. After sorting, exactly the token's name and the key
  // file may be there; a leftover temporary file would be a third entry.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kAuthTokenFileName, platform::kTokenKeyFileName}));
  // The first write, the failed write and the failed clear count one each; the failed read adds
  // nothing.
  EXPECT_EQ(revocations, 3);

  // Holds an error in place of a folder, so each call fails before there is a path to use.
  AuthTokenStorage nowhere{base::fail("app_data_dir_unavailable"), protector,
                           [this] { ++revocations; }};
  EXPECT_EQ(read_auth_token(nowhere).error().code, kAuthStorageUnavailable);
  EXPECT_EQ(write_auth_token(nowhere, "t").error().code, kAuthStorageUnavailable);
  EXPECT_EQ(clear_auth_token(nowhere).error().code, kAuthStorageUnavailable);
  EXPECT_EQ(stored_auth_token(nowhere), std::nullopt);
  // Two more than before, from the write and the clear; they revoke even with no folder, while the
  // two reads do not.
  EXPECT_EQ(revocations, 5);
}

}  // namespace
}  // namespace wendle::services::account
