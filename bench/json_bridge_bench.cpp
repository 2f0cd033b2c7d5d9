// The payload codec against libprotobuf's JSON support, on a large page-model reply (thousands of
// text units, built as the message-code benchmark builds its page, with the members and allowed
// values that the schema's bridge options require of a reply) and on a small text-preview
// request with a few operations, in both directions:
//   ours: what a session route does with a reply once its call returns: bridge_to_json_text (the
//         compact text written straight from the struct, with the members the route records
//         beside it), then finish_recorded_route (the session table check and record, the
//         instance check, the text handed over as the answer); the router's body reader (the
//         strict text reader at the router's nesting limit) + bridge_from_json, the tree then
//         dropped as the router drops a body;
//   peer: util::MessageToJsonString / util::JsonStringToMessage on libprotobuf's generated
//         classes holding the same message, each side reading and writing its own JSON text.
// Prints RATIO json_bridge <peer time / our time>, the lowest of the four ratios.
#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json_text_reader.hpp"
#include "base/json_tree_drop.hpp"
#include "base/json_writer.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/parsed_route_request.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "kelvor/sidecar/v2/models.pb.h"
#include "page_model.hpp"
#include "protocol/messages/models.hpp"
#include "recording_reporter.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace pb = kelvor::sidecar::v2;
namespace codec = wendle::editor::codec;
namespace router = wendle::editor::router;
namespace sidecar = wendle::editor::sidecar;
namespace util = google::protobuf::util;

// A text-preview request as the front end sends it: a few operations of different kinds.
constexpr const char* kRequestText = R"({"operations": [
  {"operation": "delete_graphic", "targetIds": ["g-1", "g-2", "g-3"], "expectedRevision": "rev-8f14e45f"},
  {"operation": "copy_graphic", "targetId": "g-4", "expectedRevision": "rev-8f14e45f",
   "bbox": [36, 48.5, 116.25, 59], "stackingOrder": -2, "angleDegrees": 12.5},
  {"operation": "insert_icon", "page": 3, "bbox": [10, 10, 42, 42], "iconName": "mdi:check",
   "color": [0.2, 0.4, 0.6, 1], "stackingOrder": 4},
  {"operation": "delete_graphic", "targetIds": ["g-9"], "expectedRevision": "rev-8f14e45f",
   "layerId": "layer-2"}
]})";

template <class T>
T must(wendle::base::Result<T> result, const char* what) {
  if (!result) {
    std::fprintf(stderr, "json_bridge_bench: %s: %s\n", what, result.error().code.c_str());
    std::abort();
  }
  return std::move(*result);
}

wendle::base::JsonValue request_json() {
  auto json = wendle::base::parse_json_value(kRequestText);
  if (!json) {
    std::fprintf(stderr, "json_bridge_bench: the request text does not parse\n");
    std::abort();
  }
  return std::move(*json);
}

// The same messages on both sides, and each side's own JSON text of them.
struct Subjects {
  v2::DtoEditorPageResult page = wendle::bench::page_model();
  v2::DtoEditorTextPreviewRequest request =
      must(codec::bridge_from_json<v2::DtoEditorTextPreviewRequest>(request_json()), "request");
  pb::DtoEditorPageResult peer_page;
  pb::DtoEditorTextPreviewRequest peer_request;
  std::string page_text, request_text, peer_page_text, peer_request_text;

  Subjects() {
    const auto page_bytes = page.encode_to_bytes();
    const auto request_bytes = request.encode_to_bytes();
    if (!peer_page.ParseFromArray(page_bytes.data(), static_cast<int>(page_bytes.size())) ||
        !peer_request.ParseFromArray(request_bytes.data(),
                                     static_cast<int>(request_bytes.size()))) {
      std::fprintf(stderr, "json_bridge_bench: libprotobuf does not read our encoding\n");
      std::abort();
    }
    page_text = wendle::base::write_json(must(codec::bridge_to_json(page), "page"));
    request_text = wendle::base::write_json(must(codec::bridge_to_json(request), "request"));
    // The text path must write what the tree path writes, or the comparison would mean nothing.
    if (must(codec::bridge_to_json_text(page), "page text").text != page_text) {
      std::fprintf(stderr, "json_bridge_bench: the text path differs from the tree path\n");
      std::abort();
    }
    if (!util::MessageToJsonString(peer_page, &peer_page_text).ok() ||
        !util::MessageToJsonString(peer_request, &peer_request_text).ok()) {
      std::fprintf(stderr, "json_bridge_bench: libprotobuf does not write the messages\n");
      std::abort();
    }
  }
};

Subjects& subjects() {
  static Subjects instance;
  return instance;
}

// A client with its tables and no sidecar behind it, holding the session the replies are about at
// the revision they were asked against: the route's ending makes no call.
struct RouteEnd {
  sidecar::SidecarClient client;
  v2::SnapshotRef snapshot{.session_id = "s-bench", .artifact_revision_id = "r-bench"};

  RouteEnd() {
    client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
    client.instance_number = 1;
    client.session_cache = std::make_shared<sidecar::SessionRevisionCache>();
    client.preview_cache = std::make_shared<sidecar::PreviewCandidateCache>();
    v2::SessionSummary session;
    session.session_id = snapshot.session_id;
    session.artifact_revision_id = snapshot.artifact_revision_id;
    client.session_cache->sessions.insert_or_assign(session.session_id, session);
  }
};

template <class M>
void ours_to_json(benchmark::State& state, const M& message) {
  static const RouteEnd end;
  for (auto _ : state) {
    auto answer = router::finish_recorded_route(end.client, end.snapshot,
                                                codec::bridge_to_json_text(message));
    if (!answer) state.SkipWithError("the route's reply path failed");
    benchmark::DoNotOptimize(answer);
  }
}

template <class P>
void peer_to_json(benchmark::State& state, const P& message) {
  for (auto _ : state) {
    std::string text;
    if (!util::MessageToJsonString(message, &text).ok()) state.SkipWithError("peer write failed");
    benchmark::DoNotOptimize(text.data());
  }
}

template <class M>
void ours_from_json(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto json = wendle::base::parse_json_value(text, router::kBodyMaxLevels);
    if (!json) state.SkipWithError("parse failed");
    auto message = codec::bridge_from_json<M>(*json);
    if (!message) state.SkipWithError("bridge_from_json failed");
    benchmark::DoNotOptimize(message);
    // As the router drops a request's body once it has answered.
    wendle::base::drop_json_tree(std::move(*json));
  }
}

template <class P>
void peer_from_json(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    P message;
    if (!util::JsonStringToMessage(text, &message).ok()) state.SkipWithError("peer read failed");
    benchmark::DoNotOptimize(message);
  }
}

void page_to_json_ours(benchmark::State& s) { ours_to_json(s, subjects().page); }
void page_to_json_peer(benchmark::State& s) { peer_to_json(s, subjects().peer_page); }
void page_from_json_ours(benchmark::State& s) {
  ours_from_json<v2::DtoEditorPageResult>(s, subjects().page_text);
}
void page_from_json_peer(benchmark::State& s) {
  peer_from_json<pb::DtoEditorPageResult>(s, subjects().peer_page_text);
}
void request_to_json_ours(benchmark::State& s) { ours_to_json(s, subjects().request); }
void request_to_json_peer(benchmark::State& s) { peer_to_json(s, subjects().peer_request); }
void request_from_json_ours(benchmark::State& s) {
  ours_from_json<v2::DtoEditorTextPreviewRequest>(s, subjects().request_text);
}
void request_from_json_peer(benchmark::State& s) {
  peer_from_json<pb::DtoEditorTextPreviewRequest>(s, subjects().peer_request_text);
}

// Several repetitions each; the ratios use the fastest, which other work on the machine disturbs
// least.
constexpr int kRepetitions = 5;
BENCHMARK(page_to_json_ours)->Repetitions(kRepetitions);
BENCHMARK(page_to_json_peer)->Repetitions(kRepetitions);
BENCHMARK(page_from_json_ours)->Repetitions(kRepetitions);
BENCHMARK(page_from_json_peer)->Repetitions(kRepetitions);
BENCHMARK(request_to_json_ours)->Repetitions(kRepetitions);
BENCHMARK(request_to_json_peer)->Repetitions(kRepetitions);
BENCHMARK(request_from_json_ours)->Repetitions(kRepetitions);
BENCHMARK(request_from_json_peer)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto& s = subjects();
  std::printf(
      "page model: %d text units, JSON %zu bytes (peer %zu); request: JSON %zu bytes (peer %zu)\n",
      wendle::bench::kPageTextUnits, s.page_text.size(), s.peer_page_text.size(),
      s.request_text.size(), s.peer_request_text.size());
  wendle::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const std::string& message, const std::string& direction) {
    const double ours = reporter.times[message + "_" + direction + "_ours"];
    const double peer = reporter.times[message + "_" + direction + "_peer"];
    const double value = ours > 0 ? peer / ours : 0.0;
    std::printf("%s %s: libprotobuf / ours = %.2f\n", message.c_str(), direction.c_str(), value);
    return value;
  };
  const double lowest = std::min({ratio("page", "to_json"), ratio("page", "from_json"),
                                  ratio("request", "to_json"), ratio("request", "from_json")});
  std::printf("RATIO json_bridge %.2f\n", lowest);
  benchmark::Shutdown();
  return 0;
}
