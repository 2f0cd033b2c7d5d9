// What the processes of a group have used: processor time and resident memory of each, read from
// /proc, and the processor time of each thread of one of them (the web process's profile by
// thread: its main thread, the pdf.js worker, JavaScript compilers, painting threads).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wendle::bench {

struct ThreadUsage {
  std::string name;
  double cpu_seconds = 0;
};

struct ProcessUsage {
  pid_t pid = 0;
  std::string name;  // the kernel's short name (15 characters at most)
  double cpu_seconds = 0;
  double rss_mb = 0;
  std::vector<ThreadUsage> threads;  // read for the processes `with_threads` names
};

// Every process of the group, in the order of their ids; threads are read for processes whose
// name starts with `with_threads` (none when empty).
std::vector<ProcessUsage> group_usage(pid_t group, const std::string& with_threads = {});

// The processor time of the whole group.
double group_cpu_seconds(const std::vector<ProcessUsage>& usage);

// The first process of the group whose name starts with `prefix`; none when there is none.
const ProcessUsage* find_process(const std::vector<ProcessUsage>& usage, const std::string& prefix);

}  // namespace wendle::bench
