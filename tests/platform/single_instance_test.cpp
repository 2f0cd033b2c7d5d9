/*
 * Claims the single-instance folder several times within one process, so that one claim plays the
 * running instance and a later one the second launch. A claim either returns a guard, which must
 * be started with a handler before it takes launches, or reports that the launch was handed over
 * through the socket instance.sock in that folder. The tests cover the bytes handed over, the
 * folder's mode and owner, what remains after an instance ends, and clients that are foreign,
 * malformed, silent or refused. Destroying the guard stands for the end of the running instance.
 * The last test checks separately how the folder is chosen from the environment's base folders.
 */
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_processes.hpp"

namespace wendle::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh private parent folder per test; the guard's folder is a child of it.
class SingleInstance : public testing::Test {
 protected:
  // Collects the launches a guard receives, with a bounded wait.
  struct Received {
    // Guards the launches, which the guard's handler adds while the test thread is busy with its
    // own claim or waiting.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SecondLaunch> launches;

    SingleInstanceGuard::LaunchHandler handler() {
      // The handler keeps a pointer to this object, so the object must stay in place while
      // launches can arrive. Returning true accepts the launch, which lets the second claim report
      // it as handed over.
      return [this](SecondLaunch launch) {
        std::lock_guard lock(mutex);
        launches.push_back(std::move(launch));
        changed.notify_all();
        return true;
      };
    }
    std::optional<SecondLaunch> wait_first() {
      std::unique_lock lock(mutex);
      // The condition is checked before the first wait, so a launch that arrived earlier is not
      // missed, and a spurious wake-up does not end the wait. After 10 s the result is empty
      // rather than a hang.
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

  // A raw client connection to the guard's socket; -1 when it cannot connect.
  int connect_raw() const {
    // The socket's name is repeated here because the test goes around the claim function and
    // speaks to the socket directly.
    const std::string path = (folder_ / "instance.sock").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The extra byte copies the ending zero of the path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Members are initialised in the order they are declared: the temporary folder must come first,
  // since the two paths are built from it.
  test::TempDir temp_;
  const fs::path parent_ = temp_.path();
  const fs::path folder_ = parent_ / "com.velmora.orvane.wendle";
};

// Both claims run in this process. The first gets the guard; the second finds it running and
// passes its launch over the socket.
TEST_F(SingleInstance, SecondLaunchHandsItsArgumentsAndDirectoryToTheFirst) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error().code;
  ASSERT_FALSE(first->handed_over());
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  // Bytes pass unchanged: an empty argument, options, non-UTF-8 text.
  const SecondLaunch launch =
      launch_of({"/usr/bin/wendle", "a.pdf", "", "--flag", "caf\xe9.pdf"}, "/home/u/docs");
  auto second = claim_single_instance(folder_, launch);
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_TRUE(second->handed_over());
  EXPECT_EQ(received.wait_first(), launch);
}

// Open to its group and others, to its group only, to others only.
TEST_F(SingleInstance, FolderIsPrivateWithAWiderModeNarrowed) {
  // Together the modes open the folder to group and others in different mixes; 0701 gives others
  // no more than the right to pass through.
  for (const mode_t wider : {0755u, 0770u, 0705u, 0701u}) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << wider);
    // The mode is set by chmod afterwards because mkdir's own mode is cut by the umask: under 022,
    // a request for 0770 would give 0750.
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), wider), 0);
    auto claim = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
    ASSERT_TRUE(claim) << claim.error().code;
    struct stat status {};
    ASSERT_EQ(::stat(folder_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_socket(folder_ / "instance.sock"));

    // The guard has to go before the folder is removed, since its end is what deletes the socket.
    claim->guard.reset();
    EXPECT_FALSE(fs::exists(folder_ / "instance.sock")) << "the ending instance removes its socket";
    // The next round's mkdir fails on a folder that still exists.
    fs::remove_all(folder_);
  }
}

TEST_F(SingleInstance, MissingParentFoldersAreCreatedPrivate) {
  // A fresh account may have no cache folder yet.
  const fs::path cache = parent_ / "home" / ".cache";
  // Three levels are missing at once, and each one that is created has to be 0700, not just the
  // last.
  auto claim = claim_single_instance(cache / "app.id", launch_of({"wendle"}, "/"));
  ASSERT_TRUE(claim) << claim.error().code;
  for (const fs::path& folder : {parent_ / "home", cache, cache / "app.id"}) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(SingleInstance, FolderThatIsALinkOrAnotherUsersIsRefused) {
  const fs::path real = parent_ / "real";
  fs::create_directory(real);
  // The link leads to a folder of this same user, so it is refused for being a link and not for
  // its owner.
  fs::create_directory_symlink(real, folder_);
  auto linked = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().code.find("cannot open"), std::string::npos) << linked.error().code;

  const fs::path foreign = parent_ / "foreign";
  fs::create_directory(foreign);
  // Without the right to change owners only this second half is skipped; the link case has already
  // been checked.
  if (::chown(foreign.c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "changing owners needs privileges";
  auto refused = claim_single_instance(foreign, launch_of({"wendle"}, "/"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().code.find("is not a folder of this user"), std::string::npos)
      << refused.error().code;
}

TEST_F(SingleInstance, SocketLeftByAnInstanceThatDiedIsReplaced) {
  fs::create_directory(folder_);
  // The folder is already 0700, which leaves the old socket as the one thing the claim has to deal
  // with.
  fs::permissions(folder_, fs::perms::owner_all);
  {
    // A bound socket whose owner is gone: connecting to it is refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder_ / "instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. The name
    // stays in use, so a new bind there would fail with "Address already in use" until the old
    // file is gone.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  auto claim = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(claim) << claim.error().code;
  EXPECT_FALSE(claim->handed_over());
}

TEST_F(SingleInstance, LockFreedByAnEndedInstanceMakesTheNextLaunchFirst) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error().code;
  // Ends the first instance while its folder stays, so the next claim meets an existing folder
  // with a free lock.
  first->guard.reset();
  auto next = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(next) << next.error().code;
  EXPECT_FALSE(next->handed_over());
}

TEST_F(SingleInstance, LaunchOfAnotherUserIsNotTakenOver) {
  SingleInstanceOptions guarded;
  // The guard accepts only a user id one above our own, so this process itself counts as another
  // user and no privileges are needed.
  guarded.accepted_uid = ::geteuid() + 1;
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"), guarded);
  ASSERT_TRUE(first) << first.error().code;
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  SingleInstanceOptions impatient;
  // The claim is expected to fail, so a short deadline keeps the test from waiting out the default
  // one.
  impatient.hand_over_deadline = 300ms;
  auto second = claim_single_instance(folder_, launch_of({"wendle", "a.pdf"}, "/"), impatient);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, "the running instance did not take the launch over");
  // The guard is stopped before the count is read, so the zero is taken after serving has ended.
  first->guard->stop();
  EXPECT_EQ(received.count(), 0u);
}

TEST_F(SingleInstance, MalformedHandOverIsDroppedAndTheGuardKeepsServing) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error().code;
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));

  // The explicit lengths keep the zero bytes. Built from a plain literal, the first string would
  // stop after "WNDL" and \x04, 5 bytes instead of 12.
  const std::vector<std::string> garbage = {
      std::string("WNDL\x04\x00\x00\x00\xff\xff\xff\xff", 12),  // a count no body can hold
      std::string("NOPE\x00\x00\x00\x00", 8),                   // wrong magic
      std::string("WNDL\xff\xff\xff\x7f", 8),                   // a body beyond the limit
  };
  for (const auto& bytes : garbage) {
    const int fd = connect_raw();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    char answer[2];
    // A read of 0 means the guard closed the connection without an answer. The client keeps its
    // own side open, so the guard must decide from the bytes it has.
    EXPECT_EQ(::read(fd, answer, sizeof(answer)), 0)
        << "no acknowledgement for a malformed hand-over";
    ::close(fd);
  }

  // A proper launch after the three bad ones shows that none of them ended the serving.
  auto second = claim_single_instance(folder_, launch_of({"wendle", "b.pdf"}, "/tmp"));
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_TRUE(second->handed_over());
  auto got = received.wait_first();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->arguments, (std::vector<std::string>{"wendle", "b.pdf"}));
}

TEST_F(SingleInstance, SilentConnectionsDoNotHoldUpALaunch) {
  SingleInstanceOptions patient_reader;
  // Longer than the 2 s the launch may take. A guard that read one connection after another could
  // spend up to 15 s on the three silent ones, and the launch would fail.
  patient_reader.read_deadline = 5s;
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"), patient_reader);
  ASSERT_TRUE(first) << first.error().code;
  Received received;
  ASSERT_TRUE(first->guard->start(received.handler()));
  // Connected, saying nothing, before the real launch.
  std::vector<int> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(connect_raw());
  // A connection that failed would hold up nothing, and the test would prove nothing.
  ASSERT_TRUE(std::ranges::none_of(silent, [](int fd) { return fd < 0; }));

  SingleInstanceOptions impatient;
  impatient.hand_over_deadline = 2s;
  auto second = claim_single_instance(folder_, launch_of({"wendle", "a.pdf"}, "/"), impatient);
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_TRUE(second->handed_over());
  EXPECT_TRUE(received.wait_first());
  for (int fd : silent) ::close(fd);
}

TEST_F(SingleInstance, RefusedLaunchIsNotAcknowledgedAndStartsOnceTheInstanceEnds) {
  auto first = claim_single_instance(folder_, launch_of({"wendle"}, "/"));
  ASSERT_TRUE(first) << first.error().code;
  // Like an instance that is ending: every launch is refused.
  std::atomic<int> refused{0};
  // The handler runs while the launcher waits in its claim and the test thread polls the counter,
  // hence the atomic.
  ASSERT_TRUE(first->guard->start([&](SecondLaunch) {
    ++refused;
    return false;
  }));

  // Written by the launcher thread and read only after the join, so it needs no lock.
  std::optional<base::Result<InstanceClaim>> second;
  std::thread launcher([&] {
    second = claim_single_instance(folder_, launch_of({"wendle", "a.pdf"}, "/"));
  });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (refused < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  // An EXPECT, because an ASSERT would return here and destroy a thread that is still joinable,
  // which ends the whole program.
  EXPECT_GE(refused, 2) << "a refused launch tries again";
  // The guard must go before the join: as long as it lives it refuses every launch, and the
  // launcher cannot become the first instance.
  first->guard.reset();
  launcher.join();

  ASSERT_TRUE(*second) << (*second).error().code;
  EXPECT_FALSE((*second)->handed_over()) << "the refused launch becomes the first instance";
}

TEST(SingleInstanceFolder, IsTheRuntimeFolderElseTheUsersCacheNeverASharedFolder) {
  struct Case {
    SingleInstanceBases bases;
    std::optional<fs::path> expected;  // none: no usable base
  };
  // The bases stand in the order runtime folder, cache folder, home. An empty or relative one
  // counts as not set, so "relative/run" and "relative/cache" fall through to
  // /home/u/.cache/app.id. With only a relative home left there is no folder at all, rather than a
  // shared one such as /tmp.
  const std::vector<Case> cases = {
      {{"/run/user/1000", "/c", "/home/u"}, "/run/user/1000/app.id"},
      {{std::nullopt, "/c", "/home/u"}, "/c/app.id"},
      {{"", "", "/home/u"}, "/home/u/.cache/app.id"},
      {{"relative/run", "relative/cache", "/home/u"}, "/home/u/.cache/app.id"},
      {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
      {{std::nullopt, std::nullopt, fs::path("relative/home")}, std::nullopt},
  };
  for (const auto& [bases, expected] : cases) {
    auto folder = single_instance_folder("app.id", bases);
    if (expected) {
      ASSERT_TRUE(folder) << *expected << ": " << folder.error().code;
      EXPECT_EQ(*folder, *expected);
    } else {
      // The call has to fail here; the folder is printed only when it wrongly gave one.
      EXPECT_FALSE(folder) << *folder;
    }
  }
}

}  // namespace
}  // namespace wendle::platform
