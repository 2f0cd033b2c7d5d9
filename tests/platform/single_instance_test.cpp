#include "platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wendle::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh private parent folder per test; the guard's folder is a child of it.
class SingleInstance : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "wendle-single-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    parent_ = pattern;
    folder_ = parent_ / "com.velmora.orvane.wendle";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(parent_, ignored);
  }

  // Collects the launches a guard receives, with a bounded wait.
  struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SecondLaunch> launches;

    SingleInstanceGuard::LaunchHandler handler() {
      return [this](SecondLaunch launch) {
        std::lock_guard lock(mutex);
        launches.push_back(std::move(launch));
        changed.notify_all();
      };
    }
    std::optional<SecondLaunch> wait_first() {
      std::unique_lock lock(mutex);
      if (!changed.wait_for(lock, 10s, [&] { return !launches.empty(); })) return std::nullopt;
      return launches.front();
    }
    std::size_t count() {
      std::lock_guard lock(mutex);
      return launches.size();
    }
  };

  static SecondLaunch launch_of(std::vector<std::string> arguments, std::string directory) {
    return SecondLaunch{std::move(arguments), std::move(directory)};
  }

  fs::path parent_;
  fs::path folder_;
};

TEST_F(SingleInstance, SecondLaunchHandsItsArgumentsAndDirectoryToTheFirst) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(first->handed_over());
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  // Bytes pass unchanged: an empty argument, options, non-UTF-8 text.
  const SecondLaunch launch = launch_of({"/usr/bin/wendle", "a.pdf", "", "--flag", "caf\xe9.pdf"}, "/home/u/docs");
  auto second = claim_single_instance(folder_, launch);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(second->handed_over());
  EXPECT_EQ(received.wait_first(), launch);
}

TEST_F(SingleInstance, FolderIsPrivateWithAWiderModeNarrowed) {
  ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
  auto claim = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(claim) << claim.error();
  struct stat status {};
  ASSERT_EQ(::stat(folder_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_socket(folder_ / "instance.sock"));

  claim->guard.reset();
  EXPECT_FALSE(fs::exists(folder_ / "instance.sock")) << "the ending instance removes its socket";
}

TEST_F(SingleInstance, FolderThatIsALinkOrAnotherUsersIsRefused) {
  const fs::path real = parent_ / "real";
  fs::create_directory(real);
  fs::create_directory_symlink(real, folder_);
  auto linked = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().find("cannot open"), std::string::npos) << linked.error();

  const fs::path foreign = parent_ / "foreign";
  fs::create_directory(foreign);
  if (::chown(foreign.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "changing owners needs privileges";
  auto refused = claim_single_instance(foreign, launch_of({"wendle"}, "/"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("is not a folder of this user"), std::string::npos) << refused.error();
}

TEST_F(SingleInstance, SocketLeftByAnInstanceThatDiedIsReplaced) {
  fs::create_directory(folder_);
  fs::permissions(folder_, fs::perms::owner_all);
  {
    // A bound socket whose owner is gone: connecting to it is refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder_ / "instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  auto claim = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_FALSE(claim->handed_over());
}

TEST_F(SingleInstance, LockFreedByAnEndedInstanceMakesTheNextLaunchFirst) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error();
  first->guard.reset();
  auto next = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(next) << next.error();
  EXPECT_FALSE(next->handed_over());
}

TEST_F(SingleInstance, LaunchOfAnotherUserIsNotTakenOver) {
  SingleInstanceOptions guarded;
  guarded.accepted_uid = ::geteuid() + 1;
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"), guarded);
  ASSERT_TRUE(first) << first.error();
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  SingleInstanceOptions impatient;
  impatient.hand_over_deadline = 300ms;
  auto second = claim_single_instance(folder_, launch_of({"wendle", "a.pdf"}, "/"), impatient);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "the running instance did not take the launch over");
  first->guard->stop();
  EXPECT_EQ(received.count(), 0u);
}

TEST_F(SingleInstance, MalformedHandOverIsDroppedAndTheGuardKeepsServing) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error();
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  const std::string path = (folder_ / "instance.sock").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const std::vector<std::string> garbage = {
      std::string("WNDL\x04\x00\x00\x00\xff\xff\xff\xff", 12),  // a count no body can hold
      std::string("NOPE\x00\x00\x00\x00", 8),                  // wrong magic
      std::string("WNDL\xff\xff\xff\x7f", 8),                  // a body beyond the limit
  };
  for (const auto& bytes : garbage) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    char answer[2];
    EXPECT_EQ(::read(fd, answer, sizeof(answer)), 0) << "no acknowledgement for a malformed hand-over";
    ::close(fd);
  }

  auto second = claim_single_instance(folder_, launch_of({"wendle", "b.pdf"}, "/tmp"));
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(second->handed_over());
  auto got = received.wait_first();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->arguments, (std::vector<std::string>{"wendle", "b.pdf"}));
}

TEST(SingleInstanceFolder, FollowsTheRuntimeFolderElseAPerUserTemporaryFolder) {
  const char* saved = ::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(single_instance_folder("app.id"), fs::path("/run/user/1000/app.id"));
  ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  const fs::path fallback = single_instance_folder("app.id");
  EXPECT_TRUE(fallback.is_absolute());
  EXPECT_EQ(fallback.filename(), "app.id-" + std::to_string(::geteuid()));

  if (restore) {
    ::setenv("XDG_RUNTIME_DIR", restore->c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace wendle::platform
