// The stand-in engine reading a long real manual (the gnuplot manual: 311 pages of pdfTeX
// output), against the same work done by poppler's own command-line tools on the same file, and
// prints
//   RATIO page_text_units <pdftotext -bbox time / our time>
//   RATIO document_search <pdftotext and a text search time / our time>
//   TIME slowest_first_page_model_ms <the slowest page's first model>
//   TIME first_page_model_ms <median time of a middle page's model asked right after opening>
// Ours is the shell's own call layer against the engine: a fresh session of the file (so nothing
// read before is kept), then the page model of every page one call at a time, as the page view
// asks for them; or one search over every page. The peer is a fresh pdftotext process: every
// page's words with their boxes (-bbox), or the document's text, in which the word is then
// counted ignoring case. Beside each ratio goes the processor time of each side: pdftotext's, and
// the engine's with the calling process's own.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artifact_bench_engine.hpp"
#include "paired_rounds.hpp"
#include "platform/spawn_process.hpp"
#include "process_usage.hpp"

namespace {

using namespace wendle::bench;
namespace platform = wendle::platform;

const std::filesystem::path kManual = "/usr/share/doc/gnuplot/gnuplot.pdf";
constexpr const char* kWord = "plot";

// The engine started the way the shell starts it, without a script.
class ReadingEngine {
 public:
  ReadingEngine() {
    using PathResult = wendle::base::Result<std::filesystem::path>;
    setup.locate_binary = [] { return PathResult{wendle::build_paths::kelvor_service()}; };
    setup.font_dir = [this] { return PathResult{folder_.path / "fonts"}; };
    setup.image_dir = [this] { return PathResult{folder_.path / "images"}; };
    setup.shutting_down = [] { return false; };
    setup.blocking_pool = &pool_;
  }

  bool start(std::string& failure) {
    auto started = sidecar::ensure_sidecar_client(state, setup);
    if (!started) {
      failure = started.error().code;
      return false;
    }
    client = std::move(*started);
    return true;
  }

  // A new session of the manual; none on failure.
  std::optional<ours::SessionSummary> open(std::string& failure) {
    ours::OpenSessionRequest request;
    request.request_id = "bench-open-" + std::to_string(++opened_);
    request.authorized_pdf_path = kManual.string();
    auto call = sidecar::prepare_sidecar_call(*client, request, std::chrono::seconds(30));
    if (!call) return failure = call.error().code, std::nullopt;
    auto opened = wendle::editor::calls::call_unary<ours::rpc::SessionService::OpenSession>(
        client->channel, *call);
    if (!opened) return failure = opened.error().message, std::nullopt;
    return std::move(*opened);
  }

  // The units of page `page`; none on failure.
  std::optional<std::size_t> page_units(const ours::SessionSummary& session, std::uint32_t page,
                                        std::string& failure) {
    ours::PageRequest request;
    request.snapshot = ours::SnapshotRef{session.session_id, session.artifact_revision_id};
    request.page = page;
    auto call = sidecar::prepare_sidecar_call(*client, request, std::chrono::seconds(30));
    if (!call) return failure = call.error().code, std::nullopt;
    auto reply = wendle::editor::calls::call_unary<ours::rpc::ReadingService::GetPage>(
        client->channel, *call);
    if (!reply) return failure = reply.error().message, std::nullopt;
    if (!reply->page || !reply->page->editable_text_units) return std::size_t{0};
    return reply->page->editable_text_units->items.size();
  }

  std::optional<std::size_t> search(const ours::SessionSummary& session, std::string& failure) {
    ours::SearchRequest request;
    request.snapshot = ours::SnapshotRef{session.session_id, session.artifact_revision_id};
    for (std::uint32_t page = 0; page < session.page_count; ++page) request.pages.push_back(page);
    request.query = kWord;
    auto call = sidecar::prepare_sidecar_call(*client, request, std::chrono::seconds(120));
    if (!call) return failure = call.error().code, std::nullopt;
    auto reply = wendle::editor::calls::call_unary<ours::rpc::ReadingService::Search>(
        client->channel, *call);
    if (!reply) return failure = reply.error().message, std::nullopt;
    return reply->matches.size();
  }

  // Declared in this order so that the engine stops before the pool and the folder go.
 private:
  BenchFolder folder_;
  wendle::base::WorkerPool pool_;
  int opened_ = 0;

 public:
  sidecar::SidecarManagerState state;
  sidecar::SidecarStartSetup setup;
  std::optional<sidecar::SidecarClient> client;
};

bool run_pdftotext(std::vector<std::string> arguments, std::string& failure) {
  platform::SpawnRequest request;
  request.program = "/usr/bin/pdftotext";
  request.arguments = std::move(arguments);
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::null;
  request.stderr_mode = platform::StdioMode::null;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return failure = spawned.error().code, false;
  auto ended = spawned->child.wait_until(Clock::now() + std::chrono::minutes(2));
  if (!ended || !*ended || !(*ended)->exited_normally() || (*ended)->exit_code() != 0) {
    failure = "pdftotext failed";
    return false;
  }
  return true;
}

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The processor time of the processes this one has waited for: pdftotext's runs.
double peer_processor_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// The processor time of this process (the client's side of the calls) and of the engine it
// started, which runs in its process group.
double our_processor_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto group = group_usage(::getpgrp());
  const ProcessUsage* engine = find_process(group, "kelvor");
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime) +
         (engine ? engine->cpu_seconds : 0);
}

std::size_t count_ignoring_case(const std::string& text, std::string_view word) {
  std::string lower(text.size(), ' ');
  std::ranges::transform(text, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t count = 0;
  for (std::size_t at = lower.find(word); at != std::string::npos;
       at = lower.find(word, at + word.size())) {
    ++count;
  }
  return count;
}

}  // namespace

int main() {
  if (!std::filesystem::exists(kManual)) {
    std::fprintf(stderr, "text_reading_bench: %s is missing (package gnuplot-doc)\n",
                 kManual.c_str());
    return 1;
  }
  ReadingEngine engine;
  std::string failure;
  if (!engine.start(failure)) {
    std::fprintf(stderr, "text_reading_bench: the engine did not start: %s\n", failure.c_str());
    return 1;
  }
  BenchFolder out;
  double slowest_first_model = 0;

  PairedBench units{"page_text_units", "311 pages' text units", "engine GetPage",
                    "pdftotext -bbox"};
  units.rounds = 3;
  units.peer_processor_seconds = peer_processor_seconds;
  units.our_processor_seconds = our_processor_seconds;
  units.peer = [&](std::string& why) {
    return run_pdftotext({"-bbox", kManual.string(), (out.path / "bbox.html").string()}, why);
  };
  units.ours = [&](std::string& why) {
    auto session = engine.open(why);
    if (!session) return false;
    std::size_t total = 0;
    for (std::uint32_t page = 0; page < session->page_count; ++page) {
      const auto start = Clock::now();
      auto count = engine.page_units(*session, page, why);
      if (!count) return false;
      slowest_first_model = std::max(slowest_first_model, seconds_since(start) * 1000);
      total += *count;
    }
    if (total == 0) why = "no text unit on any page";
    return total > 0;
  };

  PairedBench search{"document_search", "\"plot\" in 311 pages", "engine Search",
                     "pdftotext + text search"};
  search.rounds = 3;
  search.peer_processor_seconds = peer_processor_seconds;
  search.our_processor_seconds = our_processor_seconds;
  search.peer = [&](std::string& why) {
    const auto text = out.path / "text.txt";
    if (!run_pdftotext({kManual.string(), text.string()}, why)) return false;
    std::ifstream in(text, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return count_ignoring_case(all, kWord) > 0;
  };
  search.ours = [&](std::string& why) {
    auto session = engine.open(why);
    if (!session) return false;
    auto matches = engine.search(*session, why);
    if (matches && *matches == 0) why = "no match";
    return matches && *matches > 0;
  };

  int status = run_paired_rounds(units) | run_paired_rounds(search);
  std::printf("TIME slowest_first_page_model_ms %.0f\n", slowest_first_model);

  // The model a reader waits for when a document opens at a page: a fresh session each time, then
  // one page from the middle of the manual, which nothing has read before.
  std::vector<double> first_models;
  for (int round = 0; round < 5 && status == 0; ++round) {
    auto session = engine.open(failure);
    if (!session) break;
    const auto start = Clock::now();
    if (!engine.page_units(*session, session->page_count / 2, failure)) break;
    first_models.push_back(seconds_since(start) * 1000);
  }
  if (first_models.size() != 5) {
    std::fprintf(stderr, "text_reading_bench: first page model: %s\n", failure.c_str());
    return 1;
  }
  std::ranges::sort(first_models);
  std::printf("TIME first_page_model_ms %.0f\n", first_models[2]);
  return status;
}
