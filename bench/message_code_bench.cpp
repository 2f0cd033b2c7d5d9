// Encode and decode of the protocol message code against libprotobuf's generated classes, on a
// large page model (thousands of text units) and on a typical small request. Prints
//   RATIO message_code_encode <libprotobuf time / our time>
//   RATIO message_code_decode <libprotobuf time / our time>
// each the lower of the two messages' ratios, so 1.0 or more means we are at least as fast on both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "kelvor/sidecar/v2/reading.pb.h"
#include "page_model.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/messages/models.hpp"
#include "protocol/messages/reading.hpp"
#include "recording_reporter.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace pb = kelvor::sidecar::v2;

// Eight page numbers, two identifiers and a two-word query, so the cost per message weighs more
// here than in the page model.
v2::SearchRequest small_request() {
  return {
      .snapshot = v2::SnapshotRef{.session_id = "6f1c1e0a-52a9-4d3c-9b7e-0f6a2d1c9e41",
                                  .artifact_revision_id = "rev-8f14e45fceea167a5a36dedd4bea2543"},
      .pages = {0, 1, 2, 3, 4, 5, 6, 7},
      .query = "quarterly report"};
}

// The same messages in both implementations, from the same bytes.
struct Subjects {
  // Members initialise in declaration order: both messages must stand before the byte vectors
  // encoded from them, and the constructor body, which parses those bytes, runs last.
  v2::DtoEditorPageResult page = wendle::bench::page_model();
  v2::SearchRequest request = small_request();
  std::vector<std::uint8_t> page_bytes = page.encode_to_bytes();
  std::vector<std::uint8_t> request_bytes = request.encode_to_bytes();
  pb::DtoEditorPageResult peer_page;
  pb::SearchRequest peer_request;

  // Fills the peer messages by parsing our own encoding, so both sides hold the same content. The
  // page is also serialised back and must come out at our exact length, which catches fields that
  // one side writes and the other leaves out. A mismatch ends the program, since ratios over
  // different messages would mean nothing.
  Subjects() {
    if (!peer_page.ParseFromArray(page_bytes.data(), static_cast<int>(page_bytes.size())) ||
        !peer_request.ParseFromArray(request_bytes.data(),
                                     static_cast<int>(request_bytes.size())) ||
        peer_page.SerializeAsString().size() != page_bytes.size()) {
      std::fprintf(stderr, "message_code_bench: libprotobuf does not read our encoding\n");
      std::abort();
    }
  }
};

// Built on the first call and shared by every benchmark afterwards, so the messages are encoded
// and parsed for setup only once.
Subjects& subjects() {
  static Subjects instance;
  return instance;
}

template <class M>
void ours_encode(benchmark::State& state, const M& message) {
  for (auto _ : state) {
    // The vector is made anew in each pass, so its allocation is part of the measured time, as the
    // string's is in peer_encode.
    auto bytes = message.encode_to_bytes();
    benchmark::DoNotOptimize(bytes.data());
  }
}

template <class P>
void peer_encode(benchmark::State& state, const P& message) {
  for (auto _ : state) {
    // Declared inside the loop on purpose: a string kept across passes would keep its capacity and
    // spare libprotobuf the allocation that our side pays for.
    std::string bytes;
    message.SerializeToString(&bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}

// M cannot be deduced from the bytes, so callers name it. Each pass builds its own reader and so
// decodes the whole buffer from the start.
template <class M>
void ours_decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  for (auto _ : state) {
    wendle::protocol::MessageReader reader{bytes};
    auto message = M::decode(reader);
    if (!message) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(message);
  }
}

template <class P>
void peer_decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  for (auto _ : state) {
    // A new message in each pass, because a reused one could keep memory from the pass before and
    // make the parse look cheaper.
    P message;
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(message);
  }
}

// These function names become the benchmark names, and main rebuilds them as message, operation
// and side, for example "page" + "_encode" + "_ours". Rename one and its lookup in main must
// change too.
void page_encode_ours(benchmark::State& s) { ours_encode(s, subjects().page); }
void page_encode_peer(benchmark::State& s) { peer_encode(s, subjects().peer_page); }
void page_decode_ours(benchmark::State& s) {
  ours_decode<v2::DtoEditorPageResult>(s, subjects().page_bytes);
}
// Parses the bytes our encoder wrote, the same buffer page_decode_ours reads, so both decoders get
// identical input.
void page_decode_peer(benchmark::State& s) {
  peer_decode<pb::DtoEditorPageResult>(s, subjects().page_bytes);
}
void request_encode_ours(benchmark::State& s) { ours_encode(s, subjects().request); }
void request_encode_peer(benchmark::State& s) { peer_encode(s, subjects().peer_request); }
void request_decode_ours(benchmark::State& s) {
  ours_decode<v2::SearchRequest>(s, subjects().request_bytes);
}
void request_decode_peer(benchmark::State& s) {
  peer_decode<pb::SearchRequest>(s, subjects().request_bytes);
}

// Several repetitions each; the ratios use the fastest, which other work on the machine disturbs
// least.
constexpr int kRepetitions = 5;
BENCHMARK(page_encode_ours)->Repetitions(kRepetitions);
BENCHMARK(page_encode_peer)->Repetitions(kRepetitions);
BENCHMARK(page_decode_ours)->Repetitions(kRepetitions);
BENCHMARK(page_decode_peer)->Repetitions(kRepetitions);
BENCHMARK(request_encode_ours)->Repetitions(kRepetitions);
BENCHMARK(request_encode_peer)->Repetitions(kRepetitions);
BENCHMARK(request_decode_ours)->Repetitions(kRepetitions);
BENCHMARK(request_decode_peer)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever is left is a mistake and
  // stops the run before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the subjects now, so that an encoding libprotobuf cannot read aborts before any
  // benchmark starts.
  subjects();
  std::printf("page model: %d text units, %zu bytes; small request: %zu bytes\n",
              wendle::bench::kPageTextUnits, subjects().page_bytes.size(),
              subjects().request_bytes.size());
  wendle::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Peer time over our time: 75 against 50 gives 1.50, so above 1 we are faster. Without a
  // positive time of ours the ratio is 0.0, which avoids dividing by zero and reads as a loss.
  const auto ratio = [&](const std::string& message, const std::string& operation) {
    const double ours = reporter.times[message + "_" + operation + "_ours"];
    const double peer = reporter.times[message + "_" + operation + "_peer"];
    const double value = ours > 0 ? peer / ours : 0.0;
    std::printf("%s %s: libprotobuf / ours = %.2f\n", message.c_str(), operation.c_str(), value);
    return value;
  };
  // The lower ratio counts, so a gain on one message cannot hide a loss on the other: 1.40 for the
  // page and 0.90 for the request give 0.90.
  const double encode = std::min(ratio("page", "encode"), ratio("request", "encode"));
  const double decode = std::min(ratio("page", "decode"), ratio("request", "decode"));
  // The ratios are only printed; a low one does not change the exit status.
  std::printf("RATIO message_code_encode %.2f\n", encode);
  std::printf("RATIO message_code_decode %.2f\n", decode);
  benchmark::Shutdown();
  return 0;
}
