#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"
#include "platform/user_folders.hpp"

namespace wendle::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kLockName = "instance.lock";
constexpr std::string_view kSocketName = "instance.sock";
// A hand-over is "WNDL", the body's length (32-bit little-endian) and the body: the argument
// count, each argument as length and bytes, then the working directory as length and bytes.
// The running instance answers "OK" once the whole message has arrived.
constexpr std::string_view kMagic = "WNDL";
constexpr std::string_view kAcknowledgement = "OK";
// Far above any real command line (the kernel caps those at a few MiB in total), small enough
// that a stray client cannot make the running instance hold much memory.
constexpr std::uint32_t kMaxBodyBytes = 4u << 20;
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// Connections served at once. One more is closed at once; its launch tries again shortly.
constexpr std::size_t kMaxConnections = 8;

auto system_failure(std::string what, int error) {
  return base::fail(what + ": " + system_error_text(error));
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xff));
}

std::uint32_t get_u32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::string encode_launch(const SecondLaunch& launch) {
  std::string body;
  put_u32(body, static_cast<std::uint32_t>(launch.arguments.size()));
  for (const auto& argument : launch.arguments) {
    put_u32(body, static_cast<std::uint32_t>(argument.size()));
    body += argument;
  }
  put_u32(body, static_cast<std::uint32_t>(launch.working_directory.size()));
  body += launch.working_directory;
  std::string message(kMagic);
  put_u32(message, static_cast<std::uint32_t>(body.size()));
  return message + body;
}

}  // namespace

std::optional<SecondLaunch> decode_launch_body(std::string_view body) {
  auto take_u32 = [&](std::uint32_t& value) {
    if (body.size() < 4) return false;
    value = get_u32(body);
    body.remove_prefix(4);
    return true;
  };
  auto take_text = [&](std::string& text) {
    std::uint32_t length = 0;
    if (!take_u32(length) || body.size() < length) return false;
    text.assign(body.substr(0, length));
    body.remove_prefix(length);
    return true;
  };
  SecondLaunch launch;
  std::uint32_t count = 0;
  if (!take_u32(count)) return std::nullopt;
  // Every argument takes at least its 4-byte length, so a larger count cannot be honest.
  if (count > body.size() / 4) return std::nullopt;
  launch.arguments.resize(count);
  for (auto& argument : launch.arguments) {
    if (!take_text(argument)) return std::nullopt;
  }
  if (!take_text(launch.working_directory) || !body.empty()) return std::nullopt;
  return launch;
}

namespace {

int remaining_ms(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits until `fd` is ready for `events`; false on the deadline, on an error, or when `wake`
// (optional, -1 for none) becomes readable.
bool wait_ready_or_woken(int fd, short events, Clock::time_point deadline, int wake) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int count = wake >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (count == 2 && fds[1].revents != 0) return false;
    return (fds[0].revents & events) != 0;
  }
}

bool read_exact(int fd, char* out, std::size_t size, Clock::time_point deadline, int wake) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_ready_or_woken(fd, POLLIN, deadline, wake)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline, int wake) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready_or_woken(fd, POLLOUT, deadline, wake)) return false;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<uid_t> peer_uid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof(credentials)) {
    return std::nullopt;
  }
  return credentials.uid;
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Creates the missing folders above `folder` with mode 0700 (a fresh account may have no cache
// folder yet). Existing ones are left as they are; the guard's own folder is checked by its caller.
base::Result<> create_missing_parents(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder.parent_path()) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return system_failure("cannot create " + prefix.string(), errno);
    }
  }
  return {};
}

// Creates the folder 0700 when missing; refuses a link, a non-folder or a folder of another user;
// narrows a wider mode (the folder is ours, so nobody else can have placed anything in it that we
// would trust: the lock is opened without following links and the socket is made anew).
base::Result<UniqueFd> open_private_folder(const std::filesystem::path& folder) {
  if (auto parents = create_missing_parents(folder); !parents)
    return base::fail(std::move(parents.error()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return system_failure("cannot create " + folder.string(), errno);
  }
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory) return system_failure("cannot open " + folder.string(), errno);
  struct stat status {};
  if (::fstat(directory.get(), &status) != 0)
    return system_failure("cannot inspect " + folder.string(), errno);
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return base::fail(folder.string() + " is not a folder of this user");
  }
  if ((status.st_mode & 077) != 0 && ::fchmod(directory.get(), 0700) != 0) {
    return system_failure("cannot make " + folder.string() + " private", errno);
  }
  return directory;
}

base::Result<UniqueFd> listen_on(const std::filesystem::path& path) {
  auto address = socket_address(path);
  if (!address) return base::fail("socket path too long: " + path.string());
  // Only the holder of the lock gets here, so a socket file left by an instance that ended
  // without cleaning up is stale.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return system_failure("cannot remove " + path.string(), errno);
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return system_failure("cannot create a socket", errno);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    return system_failure("cannot bind " + path.string(), errno);
  }
  (void)::chmod(path.c_str(), 0600);
  if (::listen(listener.get(), 16) != 0)
    return system_failure("cannot listen on " + path.string(), errno);
  return listener;
}

// One attempt to hand the launch over; false when nobody (of this user) took it in time.
bool hand_over(const std::filesystem::path& socket_path, std::string_view message,
               Clock::time_point deadline) {
  auto address = socket_address(socket_path);
  if (!address) return false;
  UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!connection) return false;
  // A Unix socket connects at once or fails (no listener yet, backlog full): both are retried.
  if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) !=
      0) {
    return false;
  }
  if (peer_uid(connection.get()) != ::geteuid()) return false;
  if (!send_all(connection.get(), message, deadline, -1)) return false;
  char answer[kAcknowledgement.size()];
  if (!read_exact(connection.get(), answer, sizeof(answer), deadline, -1)) return false;
  return std::string_view(answer, sizeof(answer)) == kAcknowledgement;
}

std::optional<std::filesystem::path> absolute_path(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

base::Result<std::filesystem::path> single_instance_folder(std::string_view identifier,
                                                           const SingleInstanceBases& bases) {
  if (auto runtime = absolute_path(bases.runtime_dir)) return *runtime / identifier;
  if (auto cache = absolute_path(bases.cache_home)) return *cache / identifier;
  if (bases.home && bases.home->is_absolute()) return *bases.home / ".cache" / identifier;
  return base::fail(std::string("no runtime, cache or home folder for the single-instance guard"));
}

base::Result<std::filesystem::path> single_instance_folder(std::string_view identifier) {
  return single_instance_folder(identifier,
                                SingleInstanceBases{environment_variable("XDG_RUNTIME_DIR"),
                                                    environment_variable("XDG_CACHE_HOME"),
                                                    UserFolders::from_environment().home});
}

struct SingleInstanceAccess {
  static std::unique_ptr<SingleInstanceGuard> make(std::filesystem::path socket_path, UniqueFd lock,
                                                   UniqueFd listener,
                                                   const SingleInstanceOptions& options) {
    return std::unique_ptr<SingleInstanceGuard>(new SingleInstanceGuard(
        std::move(socket_path), std::move(lock), std::move(listener), options));
  }
};

base::Result<InstanceClaim> claim_single_instance(const std::filesystem::path& folder,
                                                  const SecondLaunch& launch,
                                                  const SingleInstanceOptions& options) {
  auto directory = open_private_folder(folder);
  if (!directory) return base::fail(std::move(directory.error()));
  const auto socket_path = folder / kSocketName;
  if (!socket_address(socket_path))
    return base::fail("socket path too long: " + socket_path.string());

  UniqueFd lock(::openat(directory->get(), std::string(kLockName).c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return system_failure("cannot open the instance lock", errno);
  struct stat status {};
  if (::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid()) {
    return base::fail("the instance lock in " + folder.string() + " is not a file of this user");
  }

  const std::string message = encode_launch(launch);
  const auto deadline = Clock::now() + options.hand_over_deadline;
  for (;;) {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      auto listener = listen_on(socket_path);
      if (!listener) return base::fail(std::move(listener.error()));
      return InstanceClaim{
          SingleInstanceAccess::make(socket_path, std::move(lock), std::move(*listener), options)};
    }
    if (errno != EWOULDBLOCK && errno != EINTR)
      return system_failure("cannot lock the instance lock", errno);
    if (hand_over(socket_path, message, deadline)) return InstanceClaim{};
    // The running instance may not listen yet, may have refused the launch, or may be ending
    // (then the lock comes free).
    if (Clock::now() >= deadline)
      return base::fail(std::string("the running instance did not take the launch over"));
    std::this_thread::sleep_for(kRetryPause);
  }
}

SingleInstanceGuard::SingleInstanceGuard(std::filesystem::path socket_path, UniqueFd lock,
                                         UniqueFd listener, SingleInstanceOptions options)
    : socket_path_(std::move(socket_path)),
      lock_(std::move(lock)),
      listener_(std::move(listener)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      options_(options) {}

SingleInstanceGuard::~SingleInstanceGuard() {
  stop();
  // Removed while the lock is still held, so it never removes a later instance's socket.
  (void)::unlink(socket_path_.c_str());
}

base::Result<> SingleInstanceGuard::start(LaunchHandler on_launch) {
  if (thread_.joinable() || !listener_)
    return base::fail(std::string("the single-instance guard has been started"));
  if (!wake_) return base::fail(std::string("cannot create the guard's wake-up descriptor"));
  try {
    thread_ = std::thread(
        [this, handler = std::move(on_launch)]() mutable { serve(std::move(handler)); });
  } catch (const std::system_error& error) {
    return base::fail(std::string("cannot start the single-instance guard: ") + error.what());
  }
  return {};
}

void SingleInstanceGuard::stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof(one));
    thread_.join();
  }
  // Launches that connect from now on are refused at once instead of waiting in the backlog for
  // an acknowledgement that never comes.
  listener_.reset();
}

void SingleInstanceGuard::serve(LaunchHandler on_launch) {
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Connection> connections;
  connections.reserve(kMaxConnections);  // so that adding one after its thread started cannot throw
  auto join_finished = [&] {
    std::erase_if(connections, [](Connection& connection) {
      if (!connection.finished->load()) return false;
      connection.thread.join();
      return true;
    });
  };

  for (;;) {
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client) continue;
    if (peer_uid(client.get()) != options_.accepted_uid) continue;
    join_finished();
    if (connections.size() >= kMaxConnections) continue;  // closed unanswered: the launch retries
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
      std::thread thread([this, &on_launch, client = std::move(client), finished]() mutable {
        serve_connection(std::move(client), on_launch);
        finished->store(true);
      });
      connections.push_back(Connection{std::move(thread), std::move(finished)});
    } catch (const std::system_error&) {
      // No thread for this one: it is closed unanswered and its launch retries.
    }
  }
  for (auto& connection : connections) connection.thread.join();
}

std::optional<SecondLaunch> read_hand_over(int fd, Clock::time_point deadline, int wake) {
  char header[8];
  if (!read_exact(fd, header, sizeof(header), deadline, wake)) return std::nullopt;
  if (std::string_view(header, 4) != kMagic) return std::nullopt;
  const std::uint32_t length = get_u32(std::string_view(header + 4, 4));
  if (length > kMaxBodyBytes) return std::nullopt;
  std::string body(length, '\0');
  if (!read_exact(fd, body.data(), body.size(), deadline, wake)) return std::nullopt;
  return decode_launch_body(body);
}

void SingleInstanceGuard::serve_connection(UniqueFd client, LaunchHandler& on_launch) const {
  auto launch = read_hand_over(client.get(), Clock::now() + options_.read_deadline, wake_.get());
  if (!launch) return;
  bool taken = false;
  try {
    taken = on_launch(std::move(*launch));
  } catch (...) {
    // A failing handler refuses this launch only; the guard keeps serving.
  }
  // A taken launch hears so even while the guard is stopping: it must not start a second instance.
  if (taken)
    (void)send_all(client.get(), kAcknowledgement, Clock::now() + options_.read_deadline, -1);
}

}  // namespace wendle::platform
