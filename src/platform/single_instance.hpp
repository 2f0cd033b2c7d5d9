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
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// The guard's folder: $XDG_RUNTIME_DIR/<identifier> when that variable holds an absolute path,
// else <temporary folder>/<identifier>-<uid>. Only resolves; nothing is created.
std::filesystem::path single_instance_folder(std::string_view identifier);

// The running (first) instance's side: holds the lock and the listening socket.
class SingleInstanceGuard {
 public:
  using LaunchHandler = std::move_only_function<void(SecondLaunch)>;

  ~SingleInstanceGuard();
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Starts taking hand-overs on a thread of the guard's own. Each launch is acknowledged once its
  // whole message has arrived and is then passed to `on_launch` on that thread. Launches that
  // connect earlier wait in the socket's backlog. Call once.
  std::expected<void, std::string> start(LaunchHandler on_launch);

  // Stops taking hand-overs and joins the thread; the lock is kept until destruction. Idempotent.
  void stop();

 private:
  friend struct SingleInstanceAccess;
  SingleInstanceGuard(std::filesystem::path socket_path, UniqueFd lock, UniqueFd listener,
                      SingleInstanceOptions options);
  void serve(LaunchHandler on_launch);

  std::filesystem::path socket_path_;
  UniqueFd lock_;
  UniqueFd listener_;
  UniqueFd wake_;  // an eventfd that ends the serving thread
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
// (0700) when missing and narrows its mode when it is wider. Errors: the folder cannot be made
// private, the socket cannot be set up, or no running instance took the launch over in time.
std::expected<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& folder,
                                                                const SecondLaunch& launch,
                                                                const SingleInstanceOptions& options = {});

}  // namespace wendle::platform
