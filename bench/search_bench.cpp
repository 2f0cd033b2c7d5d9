// Searching a document for a common word through the real window's search panel, side by side
// with `pdftotext FILE - | grep -o -i WORD | wc -l`, on the gnuplot manual (311 pages, package
// gnuplot-doc) and on 2,000 pages made from it. Prints
//   RATIO search_manual         <the peer's time / ours>, on the manual
//   RATIO search_long_document  <the peer's time / ours>, on 2,000 pages
//   TIME search_first_hit_ms    <from the key press to the first hit drawn in the panel>, the
//                               slower document's median
// with the figures behind them: both times and counts, the time to the first hit, the longest gap
// between two frames of our window from the key press until the search ended, and our web
// process's memory (before the search, and its peak).
//
// Every round launches the program afresh on the file (through WebKitWebDriver, in a private
// Xvfb), waits until page 1 is drawn, types the word into the search box with Enter, and times
// from the form's submission until the panel shows the finished count. The peer runs right after
// each of our rounds, so that the machine's load falls on both alike.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json_value.hpp"
#include "launch_environment.hpp"
#include "median.hpp"
#include "process_usage.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/ui/driven_program.hpp"
#include "tests/ui/long_pdf.hpp"
#include "tests/ui/private_display.hpp"
#include "tests/ui/shipped_pdf.hpp"
#include "tests/ui/webdriver_client.hpp"
#include "tests/ui/webdriver_elements.hpp"
#include "window_tools.hpp"

namespace {

namespace fs = std::filesystem;
using namespace wendle;
using bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr const char* kWord = "the";

// The program measured: this build's, or another build's named by SEARCH_BENCH_PROGRAM (to
// compare a change with the build before it).
fs::path our_program() {
  const char* other = ::getenv("SEARCH_BENCH_PROGRAM");
  return other && *other ? fs::path(other) : fs::path(build_paths::wendle_program());
}

// A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM"); none once the process is gone.
std::optional<double> status_mib(pid_t process, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return std::nullopt;
}

// Watches the page from the key press that starts the search: the time of the key press and of
// the form's submission, the first frame that draws a hit in the panel, and the longest gap
// between two animation frames from then on. A hit counts as drawn in the first frame whose
// callbacks find its row in the list: that frame paints it.
constexpr std::string_view kWatch = R"js(
const done = arguments[arguments.length - 1];
const watch = { pressed: null, submitted: null, firstHit: null, countShown: null, finished: null,
                longestFrameGap: 0 };
window.__searchWatch = watch;
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || watch.pressed !== null) return;
  watch.pressed = performance.now();
  let last = watch.pressed;
  const frame = (now) => {
    watch.longestFrameGap = Math.max(watch.longestFrameGap, now - last);
    last = now;
    if (watch.firstHit === null && document.querySelector('[data-hit-index]'))
      watch.firstHit = performance.now();
    if (watch.finished === null) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}, { capture: true });
document.addEventListener('submit', () => {
  watch.submitted = performance.now();
}, { capture: true, once: true });
done(true);
)js";

// Waits (within the driver's script timeout) until the panel shows a finished count: the count
// element no longer says it is searching. Answers the count, the time from the submission, the
// time from the key press to the first hit drawn (null when none was) and the longest frame gap,
// or null when not finished yet.
constexpr std::string_view kFinished = R"js(
const done = arguments[arguments.length - 1];
const watch = window.__searchWatch;
const started = performance.now();
const check = () => {
  const count = document.querySelector('[data-search-count]');
  const finished = watch.submitted !== null && count && !count.textContent.startsWith('正在搜索');
  // A hit row already in the list is given the frame that draws it.
  const drawing = finished && watch.firstHit === null && document.querySelector('[data-hit-index]');
  if (finished) watch.countShown ??= performance.now();
  if (finished && !drawing) {
    watch.finished = watch.countShown;
    return done({ count: Number(count.dataset.searchCount), ms: watch.finished - watch.submitted,
                  firstHitMs: watch.firstHit === null ? null : watch.firstHit - watch.pressed,
                  longestFrameGap: watch.longestFrameGap });
  }
  if (performance.now() - started > 20000) return done(null);
  setTimeout(check, 5);
};
check();
)js";

struct Searched {
  double ms = 0;
  long count = 0;
  // From the key press to the first hit drawn in the panel.
  double first_hit_ms = 0;
  double longest_frame_gap_ms = 0;
  double rss_before_mb = 0;
  double peak_mb = 0;
  // Processor time each of our processes used during the search, by the kernel's name.
  std::map<std::string, double> cpu_seconds;
};

// The processor time of each process of the program's group, by name.
std::map<std::string, double> cpu_by_process(pid_t group) {
  std::map<std::string, double> out;
  for (const auto& process : bench::group_usage(group)) out[process.name] += process.cpu_seconds;
  return out;
}

#define BENCH_TRY(expression)                                              \
  do {                                                                     \
    auto bench_result = (expression);                                      \
    if (!bench_result) return base::fail(std::move(bench_result.error())); \
  } while (false)

// One launch of the program on `pdf`, searched once for the word.
base::Result<Searched> search_once(const fs::path& pdf, const fs::path& root, int launch) {
  auto display = ui::testing::PrivateDisplay::start();
  if (!display) return base::fail(std::move(display.error()));
  const fs::path home = root / ("launch-" + std::to_string(launch));
  auto environment = bench::private_home_environment(home, display->environment());
  bench::add_offline(environment);
  auto driver = ui::testing::WebDriver::start(environment, home / "out");
  if (!driver) return base::fail(std::move(driver.error()));
  auto session = ui::testing::WebDriverSession::create(**driver, our_program(), {pdf.string()});
  if (!session) return base::fail(std::move(session.error()));
  ui::testing::WebDriverElements page(**driver, *session);
  BENCH_TRY(page.wait_for(R"(canvas[data-page-number="1"][data-rendered="true"])",
                          std::chrono::seconds(120)));
  auto box = page.wait_for(R"(input[type="search"])");
  if (!box) return base::fail(std::move(box.error()));

  const auto program = ui::testing::driven_program_pid();
  const auto web = program ? ui::testing::web_process_of(*program) : std::nullopt;
  if (!web) return base::fail("no_web_process", "the program's web process is not found");
  Searched searched;
  searched.rss_before_mb = status_mib(*web, "VmRSS").value_or(0);

  const pid_t group = ::getpgid(*program);
  const auto cpu_before = cpu_by_process(group);
  BENCH_TRY(session->execute_async(kWatch));
  BENCH_TRY(page.replace_text(*box, std::string(kWord) + "\uE007"));
  for (int wait = 0;; ++wait) {
    auto finished = session->execute_async(kFinished);
    if (!finished) return base::fail(std::move(finished.error()));
    if (finished->is_object()) {
      searched.ms = (*finished)["ms"].get<double>();
      searched.count = (*finished)["count"].get<long>();
      if ((*finished)["firstHitMs"].is_null())
        return base::fail("no_hit_drawn", "the search finished without a hit drawn in the panel");
      searched.first_hit_ms = (*finished)["firstHitMs"].get<double>();
      searched.longest_frame_gap_ms = (*finished)["longestFrameGap"].get<double>();
      break;
    }
    if (wait > 15) return base::fail("not_finished", "the search did not finish in 5 minutes");
  }
  searched.peak_mb = status_mib(*web, "VmHWM").value_or(0);
  for (const auto& [name, seconds] : cpu_by_process(group)) {
    const auto before = cpu_before.find(name);
    searched.cpu_seconds[name] = seconds - (before == cpu_before.end() ? 0 : before->second);
  }
  (void)session->end();
  return searched;
}

// The peer's count and time: pdftotext's text of the file, every case-blind occurrence of the
// word picked out by grep and counted by wc.
std::optional<std::pair<double, long>> peer_once(const fs::path& pdf, const fs::path& root) {
  const fs::path counted = root / "peer count";
  const std::string command = "pdftotext '" + pdf.string() + "' - | grep -o -i " + kWord +
                              " | wc -l > '" + counted.string() + "'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (status != 0) return std::nullopt;
  std::ifstream in(counted);
  long count = -1;
  in >> count;
  return std::pair{ms, count};
}

int run(const fs::path& root, const fs::path& manual) {
  const fs::path long_document = root / "manual 2000.pdf";
  if (auto written = ui::testing::write_long_pdf(manual, 2000, long_document); !written) {
    std::fprintf(stderr, "search: %s: %s\n", written.error().code.c_str(),
                 written.error().detail.c_str());
    return 1;
  }
  const std::vector<std::pair<std::string, fs::path>> documents = {
      {"manual", manual}, {"long_document", long_document}};
  std::map<std::string, std::vector<Searched>> ours;
  std::map<std::string, std::vector<double>> peer_ms;
  std::map<std::string, long> peer_count;
  int launch = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& [label, pdf] : documents) {
      auto searched = search_once(pdf, root, ++launch);
      // A launch that fails on a loaded machine (the driver's session not made in time) is tried
      // once more.
      if (!searched) {
        std::fprintf(stderr, "search: %s: %s: %s; trying once more\n", label.c_str(),
                     searched.error().code.c_str(), searched.error().detail.c_str());
        searched = search_once(pdf, root, ++launch);
      }
      if (!searched) {
        std::fprintf(stderr, "search: %s: %s: %s\n", label.c_str(), searched.error().code.c_str(),
                     searched.error().detail.c_str());
        return 1;
      }
      ours[label].push_back(*searched);
      auto peer = peer_once(pdf, root);
      if (!peer) {
        std::fprintf(stderr, "search: the peer failed on %s\n", label.c_str());
        return 1;
      }
      peer_ms[label].push_back(peer->first);
      peer_count[label] = peer->second;
    }
  }

  for (const auto& [label, pdf] : documents) {
    std::vector<double> ms, first_hits, gaps, before, peak;
    for (const auto& searched : ours[label]) {
      ms.push_back(searched.ms);
      first_hits.push_back(searched.first_hit_ms);
      gaps.push_back(searched.longest_frame_gap_ms);
      before.push_back(searched.rss_before_mb);
      peak.push_back(searched.peak_mb);
    }
    std::printf("search for \"%s\" in %s (median of %d launches):\n", kWord, pdf.filename().c_str(),
                kRounds);
    std::printf("  wendle   %7.0f ms  %6ld hits  longest frame gap %5.0f ms (worst %5.0f)\n",
                median(ms), ours[label].front().count, median(gaps),
                *std::ranges::max_element(gaps));
    std::printf("  first hit drawn %.0f ms after the key press (worst %.0f)\n", median(first_hits),
                *std::ranges::max_element(first_hits));
    std::printf("  peer     %7.0f ms  %6ld hits  (pdftotext | grep -o -i | wc -l)\n",
                median(peer_ms[label]), peer_count[label]);
    std::printf("  web process: %.0f MB before the search, peak %.0f MB (worst %.0f MB)\n",
                median(before), median(peak), *std::ranges::max_element(peak));
    std::map<std::string, std::vector<double>> cpu;
    for (const auto& searched : ours[label])
      for (const auto& [name, seconds] : searched.cpu_seconds) cpu[name].push_back(seconds);
    std::printf("  processor time of our processes during the search:");
    for (const auto& [name, seconds] : cpu)
      if (median(seconds) >= 0.05) std::printf("  %s %.2f s", name.c_str(), median(seconds));
    std::printf("\n");
  }
  // The first hit's figure is the slower document's median: the key press is answered alike on
  // any document.
  double first_hit_ms = 0;
  for (const auto& [label, pdf] : documents) {
    std::vector<double> ms, first_hits;
    for (const auto& searched : ours[label]) {
      ms.push_back(searched.ms);
      first_hits.push_back(searched.first_hit_ms);
    }
    std::printf("RATIO search_%s %.3f\n", label.c_str(), median(peer_ms[label]) / median(ms));
    first_hit_ms = std::max(first_hit_ms, median(first_hits));
  }
  std::printf("TIME search_first_hit_ms %.0f\n", first_hit_ms);
  return 0;
}

}  // namespace

int main() {
  const auto manual = ui::testing::shipped_pdf(ui::testing::kGnuplotManual);
  if (!manual) {
    std::fprintf(stderr, "search: not installed: %s\n", manual.error().detail.c_str());
    return 1;
  }
  if (!bench::window_tools_installed("search", {"/usr/bin/Xvfb", "/usr/bin/pdftotext"})) return 1;
  char pattern[] = "/tmp/wendle-search-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  const int status = run(root, *manual);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return status;
}
