/*
 * Looks processes up by reading Linux's /proc: `stat` files give names and parent ids, `status`
 * gives resident memory. Nothing is cached, so each call scans afresh, and a process whose file
 * can't be read is passed over or yields no value.
 */
#include "driven_program.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/child_processes.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The first process named `name` whose parent is accepted by `parent_fits`.
template <class Fits>
std::optional<pid_t> find_process(std::string_view name, Fits parent_fits) {
  // The parentheses that `stat` puts round a name make the match whole: "(wendle)" is not found in
  // "(wendle2)".
  const std::string wanted = "(" + std::string(name) + ")";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text) || text.find(wanted) == std::string::npos) continue;
    // A name may itself hold spaces or parentheses, so fields are counted from the last ')'. "812
    // (wendle) S 640" leaves "S 640": state S, parent 640.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent_fits(parent)) return static_cast<pid_t>(std::stol(entry.path().filename().string()));
  }
  return std::nullopt;
}

}  // namespace

std::optional<pid_t> driven_program_pid() {
  const auto ours = test::child_pids();
  return find_process("wendle", [&](pid_t parent) {
    return parent == ::getpid() || std::ranges::find(ours, parent) != ours.end();
  });
}

std::vector<pid_t> web_processes_of(pid_t program) {
  // Parents of all processes are gathered before any climb, since an ancestor may be listed after
  // its descendant.
  std::map<pid_t, pid_t> parents;
  std::vector<pid_t> named;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Skips entries such as "self", which are no pid and would make `stol` throw.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) continue;
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const auto pid = static_cast<pid_t>(std::stol(name));
    parents[pid] = parent;
    // The kernel keeps 15 characters of a process's name.
    if (text.find("(WebKitWebProces)") != std::string::npos) named.push_back(pid);
  }
  std::vector<pid_t> ours;
  for (pid_t pid : named) {
    // Climbs towards the root: with program 50 and parents 70→60→50, pid 70 matches on the second
    // step. `contains` is tested first, so `parents[up]` never inserts an entry.
    for (pid_t up = pid; parents.contains(up) && up > 1; up = parents[up]) {
      if (parents[up] != program) continue;
      ours.push_back(pid);
      break;
    }
  }
  return ours;
}

std::optional<pid_t> web_process_of(pid_t program) {
  const auto found = web_processes_of(program);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<pid_t> engine_process_of(pid_t program) {
  return find_process("kelvor_service", [&](pid_t parent) { return parent == program; });
}

std::optional<double> resident_mib(pid_t process) {
  std::ifstream status(fs::path("/proc") / std::to_string(process) / "status");
  for (std::string line; std::getline(status, line);) {
    // "VmRSS: 2048 kB" gives 2.0; a zombie has no such line and gives none.
    if (!line.starts_with("VmRSS:")) continue;
    std::istringstream fields(line.substr(6));
    double kib = 0;
    if (fields >> kib) return kib / 1024;
  }
  return std::nullopt;
}

}  // namespace wendle::ui::testing
