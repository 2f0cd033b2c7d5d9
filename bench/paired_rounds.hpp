// The comparison the peer benchmarks share: rounds of one run of the peer and one of ours, back
// to back, the two taking turns going first (so that both see much the same machine), after one
// unmeasured warm-up round. It prints a summary and
//   RATIO <name> <peer time / our time>
// where the ratio is the median of the rounds' ratios. A bench that can tell the processor time
// each side used prints their medians beside it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "median.hpp"

namespace wendle::bench {

// One side's run: true when it did the whole work; otherwise it says why in `failure`.
using BenchRun = std::function<bool(std::string& failure)>;

struct PairedBench {
  const char* name;                        // the RATIO name
  const char* work;                        // what one run does, for the summary ("64 MiB")
  const char* our_label;                   // how the summary names our side
  const char* peer_label = "grpc++ stub";  // how the summary names the peer
  int rounds = 11;
  BenchRun peer;
  BenchRun ours;
  // The processor time each side has used so far, in seconds (a run's is the difference before
  // and after it); none where the bench does not tell it.
  std::function<double()> peer_processor_seconds;
  std::function<double()> our_processor_seconds;
};

namespace paired_rounds_detail {

struct Round {
  double peer_seconds = 0;
  double our_seconds = 0;
  double peer_processor_seconds = 0;
  double our_processor_seconds = 0;
};

inline double seconds_of(const BenchRun& run, const std::function<double()>& processor_seconds,
                         double& processor, std::string& failure, bool& whole) {
  const double processor_start = processor_seconds ? processor_seconds() : 0;
  const auto start = std::chrono::steady_clock::now();
  whole = run(failure);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  processor = processor_seconds ? processor_seconds() - processor_start : 0;
  return seconds;
}

inline std::optional<Round> run_round(const PairedBench& bench, bool peer_first,
                                      std::string& failure) {
  Round round;
  bool whole = true;
  auto run_peer = [&] {
    round.peer_seconds = seconds_of(bench.peer, bench.peer_processor_seconds,
                                    round.peer_processor_seconds, failure, whole);
    return whole;
  };
  auto run_ours = [&] {
    round.our_seconds = seconds_of(bench.ours, bench.our_processor_seconds,
                                   round.our_processor_seconds, failure, whole);
    return whole;
  };
  if (!(peer_first ? run_peer() && run_ours() : run_ours() && run_peer())) return std::nullopt;
  return round;
}

}  // namespace paired_rounds_detail

// Runs the rounds and prints; the process's exit status (1 when a run did not do the whole work).
inline int run_paired_rounds(const PairedBench& bench) {
  using namespace paired_rounds_detail;
  std::string failure;
  bool complete = run_round(bench, true, failure).has_value();
  std::vector<double> peer_seconds;
  std::vector<double> our_seconds;
  std::vector<double> ratios;
  std::vector<double> peer_processor;
  std::vector<double> our_processor;
  for (int i = 0; complete && i < bench.rounds; ++i) {
    auto round = run_round(bench, i % 2 == 1, failure);
    complete = round.has_value();
    if (!complete) break;
    peer_seconds.push_back(round->peer_seconds);
    our_seconds.push_back(round->our_seconds);
    ratios.push_back(round->peer_seconds / round->our_seconds);
    peer_processor.push_back(round->peer_processor_seconds);
    our_processor.push_back(round->our_processor_seconds);
  }
  if (!complete) {
    std::fprintf(stderr, "%s: a run did not do the whole work: %s\n", bench.name, failure.c_str());
    return 1;
  }
  std::printf(
      "%s: %s, %d rounds, median (range): %s %.3f s (%.3f-%.3f), %s %.3f s "
      "(%.3f-%.3f), ratio %.2f (%.2f-%.2f)\n",
      bench.name, bench.work, bench.rounds, bench.peer_label, median(peer_seconds),
      std::ranges::min(peer_seconds), std::ranges::max(peer_seconds), bench.our_label,
      median(our_seconds), std::ranges::min(our_seconds), std::ranges::max(our_seconds),
      median(ratios), std::ranges::min(ratios), std::ranges::max(ratios));
  if (bench.peer_processor_seconds && bench.our_processor_seconds) {
    std::printf(
        "%s: processor time, median (range): %s %.3f s (%.3f-%.3f), %s %.3f s (%.3f-%.3f)\n",
        bench.name, bench.peer_label, median(peer_processor), std::ranges::min(peer_processor),
        std::ranges::max(peer_processor), bench.our_label, median(our_processor),
        std::ranges::min(our_processor), std::ranges::max(our_processor));
  }
  std::printf("RATIO %s %.2f\n", bench.name, median(ratios));
  return 0;
}

}  // namespace wendle::bench
