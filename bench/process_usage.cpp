/*
 * Takes a snapshot of a process group from /proc and answers simple questions about it. The group
 * is found by scanning the numeric entries of /proc and parsing each one's stat line; the same
 * parser reads the threads' lines. The two helpers at the end work on a snapshot already taken, so
 * a figure for an interval needs two snapshots and a subtraction.
 */
#include "process_usage.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace wendle::bench {
namespace {

struct Stat {
  std::string name;
  pid_t group = 0;
  double cpu_seconds = 0;
  double rss_mb = 0;
};

// One /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat line; the name may hold spaces and
// parentheses, so the fields are read after its last ')'.
bool read_stat(const std::filesystem::path& file, Stat& out) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return false;
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  out.name = text.substr(open + 1, close - open - 1);
  // Skips the ')' and the space after it, so field n of the line lands at index n - 3: the group,
  // field 5, is field[2].
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
  // Fields from the state on (field 3 of proc(5)): pgrp is 5, utime 14, stime 15, rss 24.
  if (field.size() < 22) return false;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  out.group = static_cast<pid_t>(std::stol(field[2]));
  // User plus system time in clock ticks: at 100 ticks a second, 250 + 50 gives 3.0 s.
  out.cpu_seconds = (std::stod(field[11]) + std::stod(field[12])) / ticks;
  // The resident size is counted in pages: 25600 pages of 4096 bytes give 100 MB.
  out.rss_mb = std::stod(field[21]) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
  return true;
}

bool is_number(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<ProcessUsage> group_usage(pid_t group, const std::string& with_threads) {
  // Keyed by id because a directory listing promises no numeric order.
  std::map<pid_t, ProcessUsage> found;
  std::error_code error;
  // If /proc can't be opened, the error overload yields an end iterator and the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    Stat stat;
    // A process that ended since the listing fails to read and is passed over.
    if (!is_number(id) || !read_stat(entry.path() / "stat", stat) || stat.group != group) continue;
    ProcessUsage usage{
        static_cast<pid_t>(std::stol(id)), stat.name, stat.cpu_seconds, stat.rss_mb, {}};
    if (!with_threads.empty() && stat.name.starts_with(with_threads)) {
      std::error_code ignored;
      for (const auto& task : std::filesystem::directory_iterator(entry.path() / "task", ignored)) {
        Stat thread;
        if (read_stat(task.path() / "stat", thread))
          usage.threads.push_back({thread.name, thread.cpu_seconds});
      }
      // Busiest thread first.
      std::ranges::sort(usage.threads, std::greater{}, &ThreadUsage::cpu_seconds);
    }
    found.emplace(usage.pid, std::move(usage));
  }
  std::vector<ProcessUsage> out;
  for (auto& [pid, usage] : found) out.push_back(std::move(usage));
  return out;
}

double group_cpu_seconds(const std::vector<ProcessUsage>& usage) {
  double sum = 0;
  for (const auto& process : usage) sum += process.cpu_seconds;
  return sum;
}

const ProcessUsage* find_process(const std::vector<ProcessUsage>& usage,
                                 const std::string& prefix) {
  // The pointer refers into the caller's vector, so it lasts only while that vector is alive and
  // unchanged.
  for (const auto& process : usage)
    if (process.name.starts_with(prefix)) return &process;
  return nullptr;
}

}  // namespace wendle::bench
