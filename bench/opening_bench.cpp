// Opening a document, side by side with a native and web peers, on real PDFs made at bench time
// from manuals Debian ships (gnuplot's, package gnuplot-doc, libtasn1's, package libtasn1-doc,
// LuaTeX's, package texlive-base, and the Chinese Debian Edu manual, package
// debian-edu-doc-zh-cn): a 3-page cut of the first, 2,000 pages of the first two (the manual
// repeated) and the last two whole, with a bright mark drawn on page 1 of each. Prints
//   RATIO first_page_3               <evince's time / ours>, from launch until page 1 is painted
//   RATIO first_page_2000_gnuplot    <evince's time / ours>
//   RATIO first_page_2000_libtasn1   <evince's time / ours>
//   RATIO first_page_luatex          <evince's time / ours>
//   RATIO first_page_debian_edu_zh   <evince's time / ours>
//   RATIO long_document_memory       <pdf.js viewer's web process / ours>, after opening 2,000
//                                    pages
//   RATIO startup_memory             <a bare web view window's processes / all of ours>, after
//                                    opening 3 pages
//   RATIO startup_memory_viewer      <pdf.js's own viewer's processes and our engine / all of
//                                    ours>, the same launches: a viewer that draws the file with
//                                    pdf.js in the same kind of web view, beside the engine
//                                    every editing program of ours needs
// with the figures behind them: the times, the processor time every process of each program used
// until page 1 was painted, our web process's processor time by thread, the steps of our
// opening path as the page marks them, and the memory of each process of ours and of the bare
// window after opening 3 pages.
//
// Every launch starts the program with the file on its command line, into a fresh private Xvfb,
// with fresh private folders; "page 1 painted" is the same for every program: the mark seen on
// the screen, read through shared memory every 10 ms. The programs' launches take turns, so that
// the machine's load falls on all of them alike. The memory peer is pdf.js's own viewer component
// in the same kind of web view (pdf_viewer_peer), measured as ours is: once page 1 is painted and
// the web process has gone quiet. The start-up memory peer is a bare window of the same kind of
// web view on a trivial page (bare_window_peer): what every process of each program holds once it
// has painted and gone quiet, our shell, web, network and engine processes against its own.
//
// OPENING_BENCH_ONLY=<label>[,<label>...] (e.g. "luatex") times page 1 of those documents alone,
// without the memory figures, to follow one change quickly; the label "startup_memory" measures
// the memory after opening 3 pages alone (its lines and their RATIOs), without timing page 1.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <string>
#include <thread>
#include <vector>

#include "base/json_value.hpp"
#include "launch_environment.hpp"
#include "median.hpp"
#include "process_usage.hpp"
#include "program_group.hpp"
#include "screen_watch.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/ui/long_pdf.hpp"
#include "tests/ui/shipped_pdf.hpp"
#include "tests/ui/webdriver_client.hpp"
#include "window_tools.hpp"

namespace {

namespace fs = std::filesystem;
using namespace wendle;
using bench::add_offline;
using bench::median;
using Clock = std::chrono::steady_clock;
using Environment = bench::ProgramGroup::Environment;
using ui::testing::kMarkBlue;
using ui::testing::kMarkGreen;
using ui::testing::kMarkRed;

constexpr int kLaunches = 5;
constexpr int kMemoryLaunches = 3;
constexpr int kStepLaunches = 3;
// The mark is 240 x 96 points; at the zoom any of the programs opens with it covers far more.
constexpr long kMarkPixels = 6000;
constexpr auto kPaintWithin = std::chrono::seconds(120);
// The engine's process among ours, by its name.
constexpr const char* kEngineProcess = "kelvor_service";

enum class Program { wendle, evince, pdfjs_viewer, bare_window };

const char* name_of(Program program) {
  switch (program) {
    case Program::wendle:
      return "wendle";
    case Program::evince:
      return "evince";
    case Program::pdfjs_viewer:
      return "pdf.js viewer";
    case Program::bare_window:
      return "bare window";
  }
  return "?";
}

// The program measured: this build's, or another build's named by OPENING_BENCH_PROGRAM (to
// compare a change with the build before it).
fs::path our_program() {
  const char* other = ::getenv("OPENING_BENCH_PROGRAM");
  return other && *other ? fs::path(other) : fs::path(build_paths::wendle_program());
}

// Fresh private folders for one launch, on `display`: the environment names them, and `home` is
// where they are.
Environment fresh_environment(const fs::path& root, const ui::testing::PrivateDisplay& display,
                              fs::path& home) {
  static int launches = 0;
  home = root / ("launch-" + std::to_string(++launches));
  return bench::private_home_environment(home, display.environment());
}

// A session bus of its own for evince, which does not open a document without one; started
// before the clock, so that the viewer is timed from its own start.
base::Result<std::pair<bench::ProgramGroup, std::string>> start_bus(const Environment& environment,
                                                                    const fs::path& folder) {
  const fs::path output = folder / "bus.out";
  auto bus = bench::ProgramGroup::start(
      "/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"}, environment, output);
  if (!bus) return base::fail(std::move(bus.error()));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::ifstream in(output);
    std::string address;
    if (std::getline(in, address) && !in.eof()) return std::pair{std::move(*bus), address};
    if (Clock::now() > deadline) return base::fail("bus_not_started", "no address within 10 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Resident {
  double web_mb = 0;      // the web process
  double all_mb = 0;      // every process of the group
  double painted_ms = 0;  // from launch until painted
  // Every process of the group by its name (those of one name added up), to see where the
  // memory of the whole group goes.
  std::map<std::string, double> by_process_mb;
};

// Waits until the web process of the group has used almost no processor time for a second (at
// most 30 s), then reads its resident memory and that of the whole group.
std::optional<Resident> quiet_rss(pid_t group) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  double before = -1;
  for (;;) {
    const auto usage = bench::group_usage(group);
    const auto* web = bench::find_process(usage, "WebKitWebProces");
    if (!web) return std::nullopt;
    if ((before >= 0 && web->cpu_seconds - before < 0.03) || Clock::now() > deadline) {
      Resident resident{.web_mb = web->rss_mb};
      for (const auto& process : usage) {
        resident.all_mb += process.rss_mb;
        resident.by_process_mb[process.name] += process.rss_mb;
      }
      return resident;
    }
    before = web->cpu_seconds;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

struct Painted {
  double ms = 0;
  double cpu_seconds = 0;                   // every process of the program, until painted
  std::vector<bench::ThreadUsage> threads;  // of the web process, until painted
  std::optional<Resident> rss;              // once quiet, when asked for
};

// One launch of `program` on `pdf` in a fresh display, until page 1 is painted.
base::Result<Painted> launch(Program program, const fs::path& pdf, const fs::path& root,
                             bool measure_memory) {
  auto display = ui::testing::PrivateDisplay::start();
  if (!display) return base::fail(std::move(display.error()));
  auto watch = bench::ScreenWatch::open(*display);
  if (!watch) return base::fail(std::move(watch.error()));
  fs::path folder;
  Environment environment = fresh_environment(root, *display, folder);
  std::optional<bench::ProgramGroup> bus;
  fs::path binary;
  switch (program) {
    case Program::wendle:
      add_offline(environment);
      binary = our_program();
      break;
    case Program::pdfjs_viewer:
      add_offline(environment);
      binary = WENDLE_PDF_VIEWER_PEER;
      break;
    case Program::bare_window:
      add_offline(environment);
      binary = WENDLE_BARE_WINDOW_PEER;
      break;
    case Program::evince: {
      auto started = start_bus(environment, folder);
      if (!started) return base::fail(std::move(started.error()));
      bus.emplace(std::move(started->first));
      environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", started->second);
      binary = "/usr/bin/evince";
      break;
    }
  }

  const auto start = Clock::now();
  std::vector<std::string> arguments;
  if (program != Program::bare_window) arguments.push_back(pdf.string());
  auto group = bench::ProgramGroup::start(binary, arguments, environment, folder / "out");
  if (!group) return base::fail(std::move(group.error()));
  while (watch->count(kMarkRed, kMarkGreen, kMarkBlue) < kMarkPixels) {
    if (!group->running()) return base::fail("program_ended", name_of(program));
    if (Clock::now() - start > kPaintWithin)
      return base::fail("not_painted", std::string(name_of(program)) + " did not paint page 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Painted painted;
  painted.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  auto usage = bench::group_usage(group->group(), "WebKitWebProces");
  // Evince's document daemon is started by its bus.
  if (bus) std::ranges::move(bench::group_usage(bus->group()), std::back_inserter(usage));
  painted.cpu_seconds = bench::group_cpu_seconds(usage);
  if (const auto* web = bench::find_process(usage, "WebKitWebProces"))
    painted.threads = web->threads;
  if (measure_memory) painted.rss = quiet_rss(group->group());
  return painted;
}

// The steps of the opening path as the page marks them, in milliseconds from the launch, read
// through WebKitWebDriver (which starts the program as its browser).
constexpr std::string_view kReadSteps = R"js(
const done = arguments[arguments.length - 1];
const drawn = () => document.querySelector('canvas[data-page-number="1"][data-rendered="true"]');
const check = () => {
  if (!drawn()) return requestAnimationFrame(check);
  const steps = { 'navigation start': 0 };
  const navigation = performance.getEntriesByType('navigation')[0];
  if (navigation) steps['DOMContentLoaded'] = navigation.domContentLoadedEventEnd;
  for (const mark of performance.getEntriesByType('mark'))
    if (mark.name.startsWith('wendle:')) steps[mark.name.slice(7)] = mark.startTime;
  done({ origin: performance.timeOrigin, steps });
};
check();
)js";

base::Result<std::map<std::string, double>> opening_steps(const fs::path& pdf,
                                                          const fs::path& root) {
  auto display = ui::testing::PrivateDisplay::start();
  if (!display) return base::fail(std::move(display.error()));
  fs::path folder;
  Environment environment = fresh_environment(root, *display, folder);
  add_offline(environment);
  auto driver = ui::testing::WebDriver::start(environment, folder / "out");
  if (!driver) return base::fail(std::move(driver.error()));
  const double launched =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto session = ui::testing::WebDriverSession::create(**driver, our_program(), {pdf.string()});
  if (!session) return base::fail(std::move(session.error()));
  for (int attempt = 0;; ++attempt) {
    auto read = session->execute_async(kReadSteps);
    if (read && read->is_object()) {
      const double page_start = (*read)["origin"].get<double>() - launched;
      std::map<std::string, double> steps;
      for (const auto& [step, at] : (*read)["steps"].items())
        steps[step] = page_start + at.get<double>();
      return steps;
    }
    // The driver's script timeout (30 s) ends each wait; a few of them are allowed.
    if (attempt > 4 || (!read && read.error().code != "script timeout"))
      return base::fail(read ? "bad_reply" : read.error().code, read ? read->dump() : "");
  }
}

struct Row {
  std::map<Program, std::vector<double>> ms;
  std::map<Program, std::vector<double>> cpu;
  std::map<std::string, std::vector<double>> threads;  // our web process's, by thread name
};

void print_threads(const Row& row) {
  std::vector<std::pair<double, std::string>> ranked;
  for (const auto& [name, seconds] : row.threads) ranked.emplace_back(median(seconds), name);
  std::ranges::sort(ranked, std::greater{});
  for (const auto& [seconds, name] : ranked)
    if (seconds >= 0.05) std::printf("    %-24s %6.2f s\n", name.c_str(), seconds);
}

void add_threads(Row& row, const std::vector<bench::ThreadUsage>& threads) {
  std::map<std::string, double> by_name;  // threads of one kind (painting workers) add up
  for (const auto& thread : threads) by_name[thread.name] += thread.cpu_seconds;
  for (const auto& [name, seconds] : by_name) row.threads[name].push_back(seconds);
}

// A document the bench opens: made from `manual`, `pages` long (none: the manual's own pages),
// named in its RATIO line by `label`.
struct Document {
  std::string label;
  fs::path manual;
  std::optional<int> pages;
};

base::Result<int> page_count_of(const fs::path& pdf) {
  try {
    QPDF read;
    read.processFile(pdf.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(read).getAllPages().size());
  } catch (const std::exception& error) {
    return base::fail("pdf_not_read", error.what());
  }
}

// Memory once painted and quiet, `launches` times each, of `programs` taking turns on `pdf`; the
// medians of the web process's and of all processes', by program.
base::Result<std::map<Program, Resident>> memory_of(std::initializer_list<Program> programs,
                                                    const fs::path& pdf, const fs::path& root) {
  std::map<Program, std::vector<double>> web;
  std::map<Program, std::vector<double>> all;
  std::map<Program, std::vector<double>> painted_ms;
  std::map<Program, std::map<std::string, std::vector<double>>> by_process;
  for (int round = 0; round < kMemoryLaunches; ++round) {
    for (Program program : programs) {
      auto painted = launch(program, pdf, root, true);
      if (!painted) return base::fail(std::move(painted.error()));
      if (!painted->rss) return base::fail("no_web_process", name_of(program));
      web[program].push_back(painted->rss->web_mb);
      all[program].push_back(painted->rss->all_mb);
      painted_ms[program].push_back(painted->ms);
      for (const auto& [name, mb] : painted->rss->by_process_mb)
        by_process[program][name].push_back(mb);
    }
  }
  std::map<Program, Resident> medians;
  for (Program program : programs) {
    medians[program] = {.web_mb = median(web[program]),
                        .all_mb = median(all[program]),
                        .painted_ms = median(painted_ms[program])};
    for (const auto& [name, mbs] : by_process[program])
      medians[program].by_process_mb[name] = median(mbs);
  }
  return medians;
}

using Steps = std::map<std::string, std::map<std::string, std::vector<double>>>;

// The times of page 1, ours beside evince's, and our opening steps, for each document; then its
// RATIO line.
void print_first_pages(const std::vector<Document>& documents, std::map<std::string, Row>& rows,
                       Steps& steps) {
  for (const auto& document : documents) {
    const Row& row = rows[document.label];
    std::printf("opening %d pages of %s, page 1 painted (median of %d launches):\n",
                *document.pages, document.manual.filename().c_str(), kLaunches);
    for (Program program : {Program::wendle, Program::evince}) {
      std::printf("  %-8s %7.0f ms   processor time of all its processes %5.2f s\n",
                  name_of(program), median(row.ms.at(program)), median(row.cpu.at(program)));
    }
    std::printf("  our web process's processor time by thread:\n");
    print_threads(row);
    std::vector<std::pair<double, std::string>> ordered;
    for (const auto& [step, at] : steps[document.label]) ordered.emplace_back(median(at), step);
    std::ranges::sort(ordered);
    std::printf(
        "  our opening steps (median of %d launches through WebKitWebDriver; ms from "
        "launch, and the step's own):\n",
        kStepLaunches);
    double previous = 0;
    for (const auto& [at, step] : ordered) {
      std::printf("    %-18s %7.0f %7.0f\n", step.c_str(), at, at - previous);
      previous = at;
    }
  }
  for (const auto& document : documents) {
    const Row& row = rows[document.label];
    std::printf("RATIO first_page_%s %.3f\n", document.label.c_str(),
                median(row.ms.at(Program::evince)) / median(row.ms.at(Program::wendle)));
  }
}

// The labels OPENING_BENCH_ONLY names; none when it is unset (every document, and the memory).
std::optional<std::vector<std::string>> only_labels() {
  const char* only = ::getenv("OPENING_BENCH_ONLY");
  if (!only || !*only) return std::nullopt;
  std::vector<std::string> labels;
  std::string rest = only;
  for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
    labels.push_back(rest.substr(0, comma));
  labels.push_back(rest);
  return labels;
}

// Writes the file of each document `wanted` names under `root`, by its label, and counts the
// pages of those that are a manual whole.
base::Result<std::map<std::string, fs::path>> write_documents(
    const fs::path& root, std::vector<Document>& documents,
    const std::function<bool(std::size_t)>& wanted) {
  std::map<std::string, fs::path> files;
  for (std::size_t index = 0; index < documents.size(); ++index) {
    if (!wanted(index)) continue;
    Document& document = documents[index];
    files[document.label] = root / ("manual " + document.label + ".pdf");
    auto pages =
        document.pages ? base::Result<int>(*document.pages) : page_count_of(document.manual);
    auto written = pages
                       ? ui::testing::write_long_pdf(document.manual, *pages, files[document.label])
                       : base::Result<>(base::fail(std::move(pages.error())));
    if (!written)
      return base::fail(written.error().code,
                        document.manual.string() + ": " + written.error().detail);
    document.pages = *pages;
  }
  return files;
}

// Page 1 of each document, ours beside evince's, and our opening steps; prints them and their
// RATIO lines.
int time_first_pages(const fs::path& root, const std::vector<Document>& documents,
                     std::map<std::string, fs::path>& files) {
  std::map<std::string, Row> rows;
  for (int round = 0; round < kLaunches; ++round) {
    for (const auto& document : documents) {
      for (Program program : {Program::wendle, Program::evince}) {
        auto painted = launch(program, files[document.label], root, false);
        if (!painted) {
          std::fprintf(stderr, "opening: %s, %s: %s: %s\n", name_of(program),
                       document.label.c_str(), painted.error().code.c_str(),
                       painted.error().detail.c_str());
          return 1;
        }
        Row& row = rows[document.label];
        row.ms[program].push_back(painted->ms);
        row.cpu[program].push_back(painted->cpu_seconds);
        if (program == Program::wendle) add_threads(row, painted->threads);
      }
    }
  }

  Steps steps;
  for (int round = 0; round < kStepLaunches; ++round) {
    for (const auto& document : documents) {
      auto marked = opening_steps(files[document.label], root);
      if (!marked) {
        std::fprintf(stderr, "opening: the steps of %s: %s: %s\n", document.label.c_str(),
                     marked.error().code.c_str(), marked.error().detail.c_str());
        return 1;
      }
      for (const auto& [step, at] : *marked) steps[document.label][step].push_back(at);
    }
  }
  print_first_pages(documents, rows, steps);
  return 0;
}

bool memory_failed(const base::Result<std::map<Program, Resident>>& memory) {
  if (memory) return false;
  std::fprintf(stderr, "opening: memory: %s: %s\n", memory.error().code.c_str(),
               memory.error().detail.c_str());
  return true;
}

// Our web process beside pdf.js's viewer's after opening the long document; its lines and RATIO.
int long_document_memory(const fs::path& root, const fs::path& pdf, const std::string& label) {
  auto memory = memory_of({Program::wendle, Program::pdfjs_viewer}, pdf, root);
  if (memory_failed(memory)) return 1;
  const auto& rss = *memory;
  std::printf(
      "web process after opening %s (median of %d): wendle %.0f MB, pdf.js viewer %.0f MB\n",
      label.c_str(), kMemoryLaunches, rss.at(Program::wendle).web_mb,
      rss.at(Program::pdfjs_viewer).web_mb);
  std::printf("RATIO long_document_memory %.3f\n",
              rss.at(Program::pdfjs_viewer).web_mb / rss.at(Program::wendle).web_mb);
  return 0;
}

// All our processes beside the bare window's and pdf.js's viewer's after opening 3 pages; their
// lines and RATIOs.
int startup_memory(const fs::path& root, const fs::path& pdf) {
  // pdf.js's own viewer on the same file shows what drawing its pages with pdf.js in this web view
  // takes by itself, beside the bare window.
  auto memory =
      memory_of({Program::wendle, Program::bare_window, Program::pdfjs_viewer}, pdf, root);
  if (memory_failed(memory)) return 1;
  const auto& startup_rss = *memory;
  std::printf(
      "all processes after opening 3 pages (median of %d): wendle %.0f MB (its web process %.0f "
      "MB), bare window %.0f MB (its web process %.0f MB)\n",
      kMemoryLaunches, startup_rss.at(Program::wendle).all_mb,
      startup_rss.at(Program::wendle).web_mb, startup_rss.at(Program::bare_window).all_mb,
      startup_rss.at(Program::bare_window).web_mb);
  std::printf(
      "  pdf.js viewer, the same file: %.0f MB (its web process %.0f MB), the bare window's / it: "
      "%.3f\n",
      startup_rss.at(Program::pdfjs_viewer).all_mb, startup_rss.at(Program::pdfjs_viewer).web_mb,
      startup_rss.at(Program::bare_window).all_mb / startup_rss.at(Program::pdfjs_viewer).all_mb);
  // What the fair web peer needs beside it to do our work: the engine, as it runs in our group.
  const auto& ours = startup_rss.at(Program::wendle).by_process_mb;
  const auto engine = ours.find(kEngineProcess);
  if (engine == ours.end()) {
    std::fprintf(stderr, "opening: memory: no %s among our processes\n", kEngineProcess);
    return 1;
  }
  const double engine_mb = engine->second;
  std::printf("  pdf.js viewer and our engine: %.0f MB (the engine %.0f MB)\n",
              startup_rss.at(Program::pdfjs_viewer).all_mb + engine_mb, engine_mb);
  for (Program program : {Program::wendle, Program::bare_window, Program::pdfjs_viewer}) {
    std::printf("  %s's processes:", name_of(program));
    for (const auto& [name, mb] : startup_rss.at(program).by_process_mb)
      std::printf(" %s %.0f MB;", name.c_str(), mb);
    std::printf("\n");
  }
  std::printf(
      "painted (the same launches): wendle's page 1 %.0f ms, the bare window's block %.0f ms\n",
      startup_rss.at(Program::wendle).painted_ms, startup_rss.at(Program::bare_window).painted_ms);
  std::printf("RATIO startup_memory %.3f\n",
              startup_rss.at(Program::bare_window).all_mb / startup_rss.at(Program::wendle).all_mb);
  std::printf("RATIO startup_memory_viewer %.3f\n",
              (startup_rss.at(Program::pdfjs_viewer).all_mb + engine_mb) /
                  startup_rss.at(Program::wendle).all_mb);
  return 0;
}

// Which parts of the bench run: page 1 of the documents timed (by label), the long document's
// memory (on the second document), the memory after opening 3 pages (on the first).
struct Parts {
  std::optional<std::vector<std::string>> timed;  // every document when none
  bool long_memory = true;
  bool startup_memory = true;
};

int run(const fs::path& root, std::vector<Document> documents, const Parts& parts) {
  const auto is_timed = [&](const Document& document) {
    return !parts.timed || std::ranges::find(*parts.timed, document.label) != parts.timed->end();
  };
  auto files = write_documents(root, documents, [&](std::size_t index) {
    return is_timed(documents[index]) || (index == 0 && parts.startup_memory) ||
           (index == 1 && parts.long_memory);
  });
  if (!files) {
    std::fprintf(stderr, "opening: %s: %s\n", files.error().detail.c_str(),
                 files.error().code.c_str());
    return 1;
  }
  std::vector<Document> timed;
  std::ranges::copy_if(documents, std::back_inserter(timed), is_timed);
  if (!timed.empty() && time_first_pages(root, timed, *files) != 0) return 1;
  if (parts.long_memory &&
      long_document_memory(root, (*files)[documents[1].label], documents[1].label) != 0)
    return 1;
  if (parts.startup_memory && startup_memory(root, (*files)[documents[0].label]) != 0) return 1;
  return 0;
}

}  // namespace

int main() {
  const auto gnuplot = ui::testing::shipped_pdf(ui::testing::kGnuplotManual);
  const auto tasn1 = ui::testing::shipped_pdf(ui::testing::kTasn1Manual);
  const auto luatex = ui::testing::shipped_pdf(ui::testing::kLuatexManual);
  const auto edu = ui::testing::shipped_pdf(ui::testing::kDebianEduManualZh);
  for (const auto* manual : {&gnuplot, &tasn1, &luatex, &edu}) {
    if (!*manual) {
      std::fprintf(stderr, "opening: not installed: %s\n", manual->error().detail.c_str());
      return 1;
    }
  }
  if (!bench::window_tools_installed("opening",
                                     {"/usr/bin/Xvfb", "/usr/bin/evince", "/usr/bin/dbus-daemon"}))
    return 1;
  char pattern[] = "/tmp/wendle-opening-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  std::vector<Document> documents = {{"3", *gnuplot, 3},
                                     {"2000_gnuplot", *gnuplot, 2000},
                                     {"2000_libtasn1", *tasn1, 2000},
                                     {"luatex", *luatex, std::nullopt},
                                     {"debian_edu_zh", *edu, std::nullopt}};
  // The label of the memory after opening 3 pages, measured on the first document.
  constexpr std::string_view kStartupMemory = "startup_memory";
  Parts parts;
  if (const auto only = only_labels()) {
    const bool startup_only = std::ranges::find(*only, kStartupMemory) != only->end();
    std::vector<std::string> timed;
    std::ranges::copy_if(*only, std::back_inserter(timed), [&](const std::string& label) {
      return std::ranges::any_of(documents, [&](const Document& d) { return d.label == label; });
    });
    if (timed.size() + (startup_only ? 1 : 0) != only->size()) {
      std::fprintf(stderr, "opening: OPENING_BENCH_ONLY names what this bench does not have\n");
      return 1;
    }
    parts = {.timed = std::move(timed), .long_memory = false, .startup_memory = startup_only};
  }
  const int status = run(root, documents, parts);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return status;
}
