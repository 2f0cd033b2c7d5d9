#include "platform/spawn_process.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string_view>

#include "platform/fd_io.hpp"
#include "platform/spawning_thread.hpp"

extern char** environ;

namespace wendle::platform {

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

namespace {

// What the child does between its creation and the exec, prepared in full beforehand: the child
// shares this program's memory until the exec and may make only async-signal-safe calls.
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  // The descriptor that becomes standard input, output and error; -1 keeps this program's.
  std::array<int, 3> streams{-1, -1, -1};
  const char* working_directory = nullptr;
  std::optional<int> nice_value;
  pid_t parent = 0;
  // Written by the child when a step fails, read once the child has exec'd or ended.
  int error = 0;
};

// Keeps a descriptor of ours clear of 0, 1 and 2, so that the dup2 onto a standard stream in the
// child always makes a fresh, inheritable copy (dup2 onto itself would keep close-on-exec).
base::Result<UniqueFd> above_standard_streams(UniqueFd fd) {
  if (fd.get() > 2) return fd;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return base::fail(system_error_text(errno));
  return UniqueFd(moved);
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

base::Result<Pipe> make_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return base::fail(system_error_text(errno));
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  auto r = above_standard_streams(std::move(read_end));
  if (!r) return base::fail(std::move(r.error()));
  auto w = above_standard_streams(std::move(write_end));
  if (!w) return base::fail(std::move(w.error()));
  return Pipe{std::move(*r), std::move(*w)};
}

base::Result<UniqueFd> open_null_device(bool child_reads) {
  UniqueFd fd(::open("/dev/null", (child_reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
  if (!fd) return base::fail(system_error_text(errno));
  return above_standard_streams(std::move(fd));
}

// The output file, opened once so that both output streams share one offset and one stream's
// writes never overwrite the other's.
base::Result<UniqueFd> open_output_file(const std::filesystem::path& path, bool append) {
  const int emptied = append ? 0 : O_TRUNC;
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | emptied | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) return base::fail(system_error_text(errno));
  return above_standard_streams(std::move(fd));
}

// One standard stream of the child: the child's end of a pipe (our end goes to `ours`), the null
// device or the output file (`output_file`, open while the child starts). The child's descriptor
// stays open in `child_ends` until the child has started.
base::Result<int> plan_stream(StdioMode mode, bool child_reads, int output_file, UniqueFd& ours,
                              std::vector<UniqueFd>& child_ends) {
  UniqueFd child_end;
  switch (mode) {
    case StdioMode::inherit:
      return -1;
    case StdioMode::file:
      if (child_reads) return base::fail("standard input cannot be the output file");
      return output_file;
    case StdioMode::null: {
      auto null_device = open_null_device(child_reads);
      if (!null_device) return base::fail(std::move(null_device.error()));
      child_end = std::move(*null_device);
      break;
    }
    case StdioMode::pipe: {
      auto pipe = make_pipe();
      if (!pipe) return base::fail(std::move(pipe.error()));
      child_end = std::move(child_reads ? pipe->read_end : pipe->write_end);
      ours = std::move(child_reads ? pipe->write_end : pipe->read_end);
      break;
    }
  }
  const int fd = child_end.get();
  child_ends.push_back(std::move(child_end));
  return fd;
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

// This program's nice value plus 10, at most 19.
int lowered_nice_value() {
  errno = 0;
  int own = ::getpriority(PRIO_PROCESS, 0);
  if (own == -1 && errno != 0) own = 0;
  return std::min(own + 10, 19);
}

// The child runs on the small stack start_child hands it, which AddressSanitizer does not know as
// a stack: instrumented, its first call that does not return makes the sanitizer warn that it
// ignores the call and that false reports may follow. The two functions that run there are left
// uninstrumented, as a C library's own spawn code is.
[[noreturn, gnu::no_sanitize_address]] void fail_in_child(ChildPlan& plan) {
  plan.error = errno;
  ::_exit(127);
}

// The child's side, from its creation to the exec. Async-signal-safe calls only.
[[gnu::no_sanitize_address]] int child_main(void* argument) {
  ChildPlan& plan = *static_cast<ChildPlan*>(argument);

  // A handler of this program must not run in the child; ignored signals stay ignored, except
  // SIGPIPE, which the child's program expects at its default.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    const bool handled = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    if (handled || signal == SIGPIPE) {
      struct sigaction reset {};
      reset.sa_handler = SIG_DFL;
      ::sigaction(signal, &reset, nullptr);
    }
  }

  // Tied to the spawning thread, which lives as long as this program. Had the program died
  // before the signal was armed, the child has a new parent by now and must not go on.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_in_child(plan);
  if (::getppid() != plan.parent) ::_exit(127);

  for (int target = 0; target < 3; ++target) {
    const int source = plan.streams[target];
    if (source < 0) continue;
    // dup2 onto itself keeps the close-on-exec flag, which would close the stream at the exec.
    const bool kept =
        source == target ? ::fcntl(target, F_SETFD, 0) == 0 : ::dup2(source, target) >= 0;
    if (!kept) fail_in_child(plan);
  }
  if (plan.working_directory && ::chdir(plan.working_directory) != 0) fail_in_child(plan);
  // Best effort: a child that keeps normal priority still does its work.
  if (plan.nice_value) (void)::setpriority(PRIO_PROCESS, 0, *plan.nice_value);

  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(plan.program, plan.argv, plan.envp);
  fail_in_child(plan);
}

// Creates the child as posix_spawn does: it shares this program's memory and this thread waits
// until it has exec'd or ended, so nothing is copied. Runs on the spawning thread.
base::Result<pid_t> start_child(ChildPlan& plan) {
  constexpr std::size_t kChildStackBytes = 64 * 1024;
  std::vector<char> stack(kChildStackBytes);
  plan.parent = ::getpid();
  const pid_t pid =
      ::clone(child_main, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
  if (pid < 0) return base::fail(system_error_text(errno));
  if (plan.error == 0) return pid;
  int ignored = 0;
  while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
  }
  return base::fail(system_error_text(plan.error));
}

}  // namespace

base::Result<SpawnedProcess> spawn_process(const SpawnRequest& request) {
  ignore_sigpipe();

  ChildPlan plan;
  SpawnedProcess out;
  std::vector<UniqueFd> child_ends;
  const std::array<std::pair<StdioMode, UniqueFd*>, 3> streams{
      {{request.stdin_mode, &out.stdin_pipe},
       {request.stdout_mode, &out.stdout_pipe},
       {request.stderr_mode, &out.stderr_pipe}}};
  UniqueFd output_file;
  if (request.stdout_mode == StdioMode::file || request.stderr_mode == StdioMode::file) {
    auto opened = open_output_file(request.output_file, request.append_output);
    if (!opened) return base::fail(std::move(opened.error()));
    output_file = std::move(*opened);
  }
  for (int target = 0; target < 3; ++target) {
    auto [mode, ours] = streams[target];
    auto planned = plan_stream(mode, target == STDIN_FILENO, output_file.get(), *ours, child_ends);
    if (!planned) return base::fail(std::move(planned.error()));
    plan.streams[target] = *planned;
  }

  std::vector<std::string> argument_texts{request.program.string()};
  argument_texts.insert(argument_texts.end(), request.arguments.begin(), request.arguments.end());
  auto argv = pointers_to(argument_texts);
  auto environment_texts = child_environment(request);
  auto envp = pointers_to(environment_texts);
  plan.program = request.program.c_str();
  plan.argv = argv.data();
  plan.envp = envp.data();
  if (request.working_directory) plan.working_directory = request.working_directory->c_str();
  if (request.below_normal_priority) plan.nice_value = lowered_nice_value();

  base::Result<pid_t> started = base::fail("not started");
  auto ran = run_on_spawning_thread([&] { started = start_child(plan); });
  if (!ran) return base::fail(std::move(ran.error()));
  if (!started) return base::fail(std::move(started.error()));
  out.child = ChildProcess(*started);
  return out;  // the child's descriptors close here, leaving the child the only holder
}

}  // namespace wendle::platform
