// The single-instance guard. The first launch of the program takes an exclusive lock on a file in
// a private per-user folder and listens on a Unix socket beside it; a later launch finds the lock
// taken, hands its arguments and working directory over the socket, waits for the acknowledgement
// and ends, before it touches the display.
//
// Both ends check who is on the other side (SO_PEERCRED): the running instance takes hand-overs
// only from its own user, and a launch hands over only to a process of its own user. The folder
// is 0700 and must belong to the user; a folder that is a symbolic link or belongs to anyone else
// is refused.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

// What a launch hands to the running instance.
struct SecondLaunch {
  std::vector<std::string> arguments;  // the program path first, as the process received them
  std::string working_directory;       // empty when it could not be read
  friend bool operator==(const SecondLaunch&, const SecondLaunch&) = default;
};

struct SingleInstanceOptions {
  // How long a launch keeps trying to hand over (or to take the lock once the running instance
  // has gone) before it gives up.
  std::chrono::milliseconds hand_over_deadline{10'000};
  // How long the running instance waits for one launch's whole message.
  std::chrono::milliseconds read_deadline{2'000};
  // The only user whose launches the running instance takes over.
  uid_t accepted_uid = ::geteuid();
};

// Where the guard's folder lives: the per-user runtime folder when there is one, else the user's
// cache folder. Each value is used only when it is an absolute path; none counts as not set.
struct SingleInstanceBases {
  std::optional<std::string> runtime_dir;  // $XDG_RUNTIME_DIR
  std::optional<std::string> cache_home;   // $XDG_CACHE_HOME
  std::optional<std::filesystem::path> home;
};

// The guard's folder: <runtime_dir>/<identifier>, else <cache_home>/<identifier>, else
// <home>/.cache/<identifier>. Never a shared folder such as /tmp, where another user could take
// the name first. Only resolves; nothing is created. Fails when no base is usable.
[[nodiscard]] base::Result<std::filesystem::path> single_instance_folder(
    std::string_view identifier, const SingleInstanceBases& bases);
// The same from this process's environment.
[[nodiscard]] base::Result<std::filesystem::path> single_instance_folder(
    std::string_view identifier);

// Reads a hand-over's body (what follows "WNDL" and its length): none when it is malformed
// (lengths beyond the body, bytes left over).
[[nodiscard]] std::optional<SecondLaunch> decode_launch_body(std::string_view body);

// Reads one whole hand-over from a connected socket, as the running instance does: "WNDL", the
// body's length (32-bit little-endian, at most 4 MiB) and the body. None when the message is
// malformed or longer than allowed, when the connection ends before it, or when `deadline` passes
// or `wake` (-1: none) becomes readable first.
[[nodiscard]] std::optional<SecondLaunch> read_hand_over(
    int fd, std::chrono::steady_clock::time_point deadline, int wake = -1);

// The running (first) instance's side: holds the lock and the listening socket.
class SingleInstanceGuard {
 public:
  // Takes one launch over and tells whether it was taken. Only a taken launch is acknowledged:
  // a launch that is refused (the program is ending, say) is not told it was taken, so it tries
  // again and becomes the first instance itself once this one has let go of the lock. Runs on
  // the guard's threads, for several launches at once; it may block for a while.
  using LaunchHandler = std::move_only_function<bool(SecondLaunch)>;

  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Starts taking hand-overs on threads of the guard's own: each connection is served apart, so
  // a client that connects and stays silent holds up no other launch. A launch is passed to
  // `on_launch` once its whole message has arrived and acknowledged when it was taken. Launches
  // that connect earlier wait in the socket's backlog. Call once.
  [[nodiscard]] base::Result<> start(LaunchHandler on_launch);

  // Stops taking hand-overs: launches that connect from now on are refused at once (and retry),
  // connections being served end, and the threads are joined, which waits for handlers that are
  // running. The lock is kept until destruction. Idempotent.
  void stop();

 private:
  friend struct SingleInstanceAccess;
  SingleInstanceGuard(std::filesystem::path socket_path, UniqueFd lock, UniqueFd listener,
                      SingleInstanceOptions options);
  void serve(LaunchHandler on_launch);
  void serve_connection(UniqueFd client, LaunchHandler& on_launch) const;

  std::filesystem::path socket_path_;
  UniqueFd lock_;
  UniqueFd listener_;
  UniqueFd wake_;  // an eventfd that ends the serving threads
  SingleInstanceOptions options_;
  std::thread thread_;
};

// What claiming found.
struct InstanceClaim {
  // The guard when this process is the first instance; null when a running instance took this
  // launch over (the process then ends with status 0).
  std::unique_ptr<SingleInstanceGuard> guard;
  bool handed_over() const { return guard == nullptr; }
};

// Becomes the first instance, or hands `launch` over to the running one. Creates the folder
// (0700, with any missing parents 0700 as well) when missing and narrows its mode when it is
// wider. Errors: the folder cannot be made private, the socket cannot be set up, or no running
// instance took the launch over in time.
[[nodiscard]] base::Result<InstanceClaim> claim_single_instance(
    const std::filesystem::path& folder, const SecondLaunch& launch,
    const SingleInstanceOptions& options = {});

}  // namespace wendle::platform
