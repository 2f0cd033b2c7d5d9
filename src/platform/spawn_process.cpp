#include "platform/spawn_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string_view>
#include <tuple>

#include "platform/fd_io.hpp"

extern char** environ;

namespace wendle::platform {

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

namespace {

// Keeps a descriptor of ours clear of 0, 1 and 2, so that the dup2 onto a standard stream in the
// child always makes a fresh, inheritable copy (dup2 onto itself would keep close-on-exec).
std::expected<UniqueFd, std::string> above_standard_streams(UniqueFd fd) {
  if (fd.get() > 2) return fd;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return std::unexpected(system_error_text(errno));
  return UniqueFd(moved);
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

std::expected<Pipe, std::string> make_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return std::unexpected(system_error_text(errno));
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  auto r = above_standard_streams(std::move(read_end));
  if (!r) return std::unexpected(r.error());
  auto w = above_standard_streams(std::move(write_end));
  if (!w) return std::unexpected(w.error());
  return Pipe{std::move(*r), std::move(*w)};
}

// The posix_spawn attribute objects, destroyed on every way out.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnActions() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnActions() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

// One standard stream of the child: the child's end of a pipe, or the null device. The child's
// end stays open in `child_ends` until the child has been started.
std::expected<void, std::string> plan_stream(SpawnActions& spawn, StdioMode mode, int target,
                                             bool child_reads, UniqueFd& ours,
                                             std::vector<UniqueFd>& child_ends) {
  int error = 0;
  switch (mode) {
    case StdioMode::inherit:
      return {};
    case StdioMode::null:
      error = posix_spawn_file_actions_addopen(&spawn.actions, target, "/dev/null",
                                               child_reads ? O_RDONLY : O_WRONLY, 0);
      break;
    case StdioMode::pipe: {
      auto pipe = make_pipe();
      if (!pipe) return std::unexpected(pipe.error());
      UniqueFd& child_end = child_reads ? pipe->read_end : pipe->write_end;
      error = posix_spawn_file_actions_adddup2(&spawn.actions, child_end.get(), target);
      ours = std::move(child_reads ? pipe->write_end : pipe->read_end);
      child_ends.push_back(std::move(child_end));
      break;
    }
  }
  if (error != 0) return std::unexpected(system_error_text(error));
  return {};
}

std::vector<std::string> child_environment(const SpawnRequest& request) {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    bool replaced = std::ranges::any_of(request.extra_environment,
                                        [&](const auto& extra) { return extra.first == name; });
    if (!replaced) out.emplace_back(text);
  }
  // Of several extra values for one name, the last is the one the child sees.
  const auto& extra = request.extra_environment;
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    bool overridden = std::any_of(std::next(it), extra.end(),
                                  [&](const auto& later) { return later.first == it->first; });
    if (!overridden) out.push_back(it->first + "=" + it->second);
  }
  return out;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

void lower_priority(pid_t pid) {
  errno = 0;
  int own = ::getpriority(PRIO_PROCESS, 0);
  if (own == -1 && errno != 0) own = 0;
  // Best effort: a child that keeps normal priority still does its work.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), std::min(own + 10, 19));
}

}  // namespace

std::expected<SpawnedProcess, std::string> spawn_process(const SpawnRequest& request) {
  ignore_sigpipe();

  SpawnActions spawn;
  SpawnedProcess out;
  std::vector<UniqueFd> child_ends;
  for (auto [mode, target, child_reads, ours] :
       {std::tuple{request.stdin_mode, STDIN_FILENO, true, &out.stdin_pipe},
        std::tuple{request.stdout_mode, STDOUT_FILENO, false, &out.stdout_pipe},
        std::tuple{request.stderr_mode, STDERR_FILENO, false, &out.stderr_pipe}}) {
    auto planned = plan_stream(spawn, mode, target, child_reads, *ours, child_ends);
    if (!planned) return std::unexpected(planned.error());
  }
  if (request.working_directory) {
    int error =
        posix_spawn_file_actions_addchdir_np(&spawn.actions, request.working_directory->c_str());
    if (error != 0) return std::unexpected(system_error_text(error));
  }

  sigset_t set;
  sigemptyset(&set);
  posix_spawnattr_setsigmask(&spawn.attributes, &set);
  sigaddset(&set, SIGPIPE);
  posix_spawnattr_setsigdefault(&spawn.attributes, &set);
  posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argument_texts{request.program.string()};
  argument_texts.insert(argument_texts.end(), request.arguments.begin(), request.arguments.end());
  auto argv = pointers_to(argument_texts);
  auto environment_texts = child_environment(request);
  auto envp = pointers_to(environment_texts);

  pid_t pid = -1;
  int error = ::posix_spawn(&pid, request.program.c_str(), &spawn.actions, &spawn.attributes,
                            argv.data(), envp.data());
  if (error != 0) return std::unexpected(system_error_text(error));
  out.child = ChildProcess(pid);
  if (request.below_normal_priority) lower_priority(pid);
  return out;  // the child's pipe ends close here, leaving the child the only holder
}

}  // namespace wendle::platform
