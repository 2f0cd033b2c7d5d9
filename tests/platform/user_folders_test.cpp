/*
 * Checks how the home and data folders are resolved from three given values, and which application
 * and font folders follow from them. The values are passed to from_values as arguments, so the
 * cases need no change to the process environment. The resulting UserFolders then goes to
 * app_data_dir and system_font_folders, and an empty one shows what each gives when nothing was
 * resolved.
 */
#include "platform/user_folders.hpp"

#include <gtest/gtest.h>

#include "platform/app_data_dir.hpp"
#include "platform/system_font_folders.hpp"

namespace wendle::platform {
namespace {

using std::filesystem::path;

// An unset value is nullopt, which is a different input from an empty string.
struct FolderCase {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::optional<std::string> home;
  std::optional<std::string> data_home;
  std::optional<path> database_home;
  std::optional<path> expected_home;
  std::optional<path> expected_data_home;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FolderCase.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UserFoldersResolve : public testing::TestWithParam<FolderCase> {};

TEST_P(UserFoldersResolve, FollowTheBaseDirectoryRules) {
  const auto& c = GetParam();
  auto folders = UserFolders::from_values(c.home, c.data_home, c.database_home);
  EXPECT_EQ(folders.home, c.expected_home);
  EXPECT_EQ(folders.data_home, c.expected_data_home);
}

// For example, the home "home" is relative, so /var/u from the password database replaces it, and
// the data home becomes /var/u/.local/share.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFoldersResolve,
    testing::Values(FolderCase{"DataHomeDefaultsUnderHome", "/home/u", std::nullopt, std::nullopt,
                               path("/home/u"), path("/home/u/.local/share")},
                    FolderCase{"DataHomeVariableWins", "/home/u", "/data", std::nullopt,
                               path("/home/u"), path("/data")},
                    FolderCase{"RelativeDataHomeIsIgnored", "/home/u", "data", std::nullopt,
                               path("/home/u"), path("/home/u/.local/share")},
                    FolderCase{"EmptyDataHomeIsIgnored", "/home/u", "", std::nullopt,
                               path("/home/u"), path("/home/u/.local/share")},
                    FolderCase{"UnsetHomeFallsBackToPasswordDatabase", std::nullopt, std::nullopt,
                               path("/var/u"), path("/var/u"), path("/var/u/.local/share")},
                    FolderCase{"RelativeHomeFallsBackToPasswordDatabase", "home", std::nullopt,
                               path("/var/u"), path("/var/u"), path("/var/u/.local/share")},
                    FolderCase{"NothingResolves", std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDataDir, IsTheDataHomeJoinedWithTheApplicationIdentifier) {
  auto folders = UserFolders::from_values("/home/u", std::nullopt, std::nullopt);
  EXPECT_EQ(app_data_dir(folders), path("/home/u/.local/share/com.velmora.orvane.wendle"));
  EXPECT_EQ(app_data_dir(UserFolders{}), base::fail("app_data_dir_unavailable"));
}

TEST(SystemFontFolders, ListSystemFoldersThenTheUsersInOrder) {
  auto folders = UserFolders::from_values("/home/u", "/data", std::nullopt);
  EXPECT_EQ(system_font_folders(folders),
            (std::vector<path>{"/usr/share/fonts", "/usr/local/share/fonts", "/data/fonts",
                               "/home/u/.fonts"}));
  // Without a home or data home the user's two folders are left out and the system ones remain.
  EXPECT_EQ(system_font_folders(UserFolders{}),
            (std::vector<path>{"/usr/share/fonts", "/usr/local/share/fonts"}));
}

}  // namespace
}  // namespace wendle::platform
