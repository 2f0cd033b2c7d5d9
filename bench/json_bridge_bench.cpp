// The payload codec against libprotobuf's JSON support, on a large page-model reply (thousands of
// text units, built as the message-code benchmark builds its page, with the members and allowed
// values that the schema's bridge options require of a reply) and on a small text-preview
// request with a few operations, in both directions:
//   ours: bridge_to_json + the compact writer; the strict text reader + bridge_from_json;
//   peer: util::MessageToJsonString / util::JsonStringToMessage on libprotobuf's generated
//         classes holding the same message, each side reading and writing its own JSON text.
// Prints RATIO json_bridge <peer time / our time>, the lowest of the four ratios.
#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "editor/grpc/codec/bridge_json.hpp"
#include "kelvor/sidecar/v2/models.pb.h"
#include "protocol/messages/models.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace pb = kelvor::sidecar::v2;
namespace codec = wendle::editor::codec;
namespace util = google::protobuf::util;

constexpr int kTextUnits = 4000;
constexpr int kObservedSpans = 2000;

std::string unit_text(int i) {
  // Mostly Latin text with some accented and CJK characters, as pages carry.
  static const char* const words[] = {
      "Invoice",    "total", "\xC3\xA9t\xC3\xA9", "amount", "\xE4\xB8\xAD\xE6\x96\x87", "of",
      "2024-03-18", "page"};
  std::string text;
  for (int w = 0; w < 6; ++w) {
    if (w > 0) text += ' ';
    text += words[(i + w * 3) % 8];
  }
  return text;
}

template <class Tuple>
Tuple point(double x, double y) {
  return Tuple{.item_1 = x, .item_2 = y};
}

v2::DtoEditorEditableTextUnit text_unit(int i) {
  using Unit = v2::DtoEditorEditableTextUnit;
  const double x = 36.0 + (i % 20) * 25.5;
  const double y = 48.0 + (i / 20) * 3.25;
  v2::DtoEditorTextPropertyCapability supported{.status = "editable"};
  v2::DtoEditorTextPropertyCapability limited{.status = "review_required", .reason = "font_subset"};
  return Unit{
      .unit_id = "u-" + std::to_string(i),
      .text = unit_text(i),
      .bbox = v2::DtoEditorEditableTextUnitBbox{.x0 = x, .y0 = y, .x1 = x + 80.25, .y1 = y + 10.5},
      .origin = point<v2::DtoEditorEditableTextUnitOriginTuple>(x, y + 8.0),
      .direction = point<v2::DtoEditorEditableTextUnitDirectionTuple>(1.0, 0.0),
      .font_name = "Helvetica-Bold",
      .source_font =
          v2::DtoEditorEditableTextUnitSource_fontChoice{
              .value = v2::DtoEditorEditableTextUnitSource_fontChoice::Value{std::in_place_index<
                  v2::DtoEditorEditableTextUnitSource_fontChoice::Value::case_1>}},
      .pdf_font =
          v2::DtoEditorEditableTextUnitPdf_fontChoice{
              .value =
                  v2::DtoEditorEditableTextUnitPdf_fontChoice::Value{
                      std::in_place_index<
                          v2::DtoEditorEditableTextUnitPdf_fontChoice::Value::case_2>,
                      v2::DtoEditorPdfFontResource{.subtype = "TrueType",
                                                   .embedded_program = true,
                                                   .source_reencodable = i % 3 == 0,
                                                   .subset = true,
                                                   .resource_count = 1}}},
      .font_resolution = v2::DtoEditorFontResolution{.mode = "source_passthrough",
                                                     .asset_id = "",
                                                     .reason_code = "source_font_embedded",
                                                     .decision_version = "1"},
      .source_reencode_available = true,
      .writing_mode = 0,
      .font_size = 9.5 + (i % 4),
      .color = 0x202020u + static_cast<std::uint32_t>(i % 7),
      .opacity = 1.0,
      .capabilities =
          v2::DtoEditorEditableTextUnitCapabilitiesList{
              .items = {{.operation = "replace_text", .mode = "native"},
                        {.operation = "move", .mode = "native"}}},
      .property_capabilities =
          v2::DtoEditorEditableTextUnitProperty_capabilities{.position = supported,
                                                             .angle = limited,
                                                             .font_size = supported,
                                                             .color = supported,
                                                             .opacity = supported},
      .selection_quad =
          v2::DtoEditorEditableTextUnitSelection_quadTuple{
              .item_1 = point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem1Tuple>(x, y),
              .item_2 =
                  point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem2Tuple>(x + 80.25, y),
              .item_3 = point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem3Tuple>(x + 80.25,
                                                                                          y + 10.5),
              .item_4 =
                  point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem4Tuple>(x, y + 10.5)},
  };
}

v2::DtoEditorPageResult page_model() {
  v2::DtoEditorPagePayload page{.width = 595.28, .height = 841.89, .rotation = 0.0};
  auto& units = page.editable_text_units.emplace().items;
  for (int i = 0; i < kTextUnits; ++i) units.push_back(text_unit(i));
  auto& spans = page.observed_text_spans.emplace().items;
  for (int i = 0; i < kObservedSpans; ++i) {
    spans.push_back(
        {.text = unit_text(i + 1),
         .bbox =
             v2::DtoEditorPagePayloadObserved_text_spansItemBbox{
                 .x0 = i * 0.5, .y0 = i * 0.25, .x1 = i * 0.5 + 60.0, .y1 = i * 0.25 + 11.0},
         .origin =
             point<v2::DtoEditorPagePayloadObserved_text_spansItemOriginTuple>(i * 0.5, i * 0.25),
         .direction =
             point<v2::DtoEditorPagePayloadObserved_text_spansItemDirectionTuple>(1.0, 0.0),
         .font_name = "Times-Roman",
         .font_size = 11.0,
         .color = 0,
         .text_source_kind = "content_stream",
         .read_only_reason = "not_editable_source",
         .visibility_status = "visible",
         .visibility_reason_code = "painted"});
  }
  auto& order = page.source_order.emplace().items;
  for (int i = 0; i < kTextUnits; i += 4) {
    order.push_back({.target_id = "u-" + std::to_string(i), .domain = "text", .kind = "text"});
  }
  page.editable_images.emplace();
  return {.revision = "rev-8f14e45fceea167a5a36dedd4bea2543", .page = std::move(page)};
}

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
  v2::DtoEditorPageResult page = page_model();
  v2::DtoEditorTextPreviewRequest request =
      must(codec::bridge_from_json<v2::DtoEditorTextPreviewRequest>("DtoEditorTextPreviewRequest",
                                                                    request_json()),
           "request");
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
    page_text =
        wendle::base::write_json(must(codec::bridge_to_json("DtoEditorPageResult", page), "page"));
    request_text = wendle::base::write_json(
        must(codec::bridge_to_json("DtoEditorTextPreviewRequest", request), "request"));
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

template <class M>
void ours_to_json(benchmark::State& state, std::string_view name, const M& message) {
  for (auto _ : state) {
    auto json = codec::bridge_to_json(name, message);
    if (!json) state.SkipWithError("bridge_to_json failed");
    auto text = wendle::base::write_json(*json);
    benchmark::DoNotOptimize(text.data());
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
void ours_from_json(benchmark::State& state, std::string_view name, const std::string& text) {
  for (auto _ : state) {
    auto json = wendle::base::parse_json_value(text);
    if (!json) state.SkipWithError("parse failed");
    auto message = codec::bridge_from_json<M>(name, *json);
    if (!message) state.SkipWithError("bridge_from_json failed");
    benchmark::DoNotOptimize(message);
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

void page_to_json_ours(benchmark::State& s) {
  ours_to_json(s, "DtoEditorPageResult", subjects().page);
}
void page_to_json_peer(benchmark::State& s) { peer_to_json(s, subjects().peer_page); }
void page_from_json_ours(benchmark::State& s) {
  ours_from_json<v2::DtoEditorPageResult>(s, "DtoEditorPageResult", subjects().page_text);
}
void page_from_json_peer(benchmark::State& s) {
  peer_from_json<pb::DtoEditorPageResult>(s, subjects().peer_page_text);
}
void request_to_json_ours(benchmark::State& s) {
  ours_to_json(s, "DtoEditorTextPreviewRequest", subjects().request);
}
void request_to_json_peer(benchmark::State& s) { peer_to_json(s, subjects().peer_request); }
void request_from_json_ours(benchmark::State& s) {
  ours_from_json<v2::DtoEditorTextPreviewRequest>(s, "DtoEditorTextPreviewRequest",
                                                  subjects().request_text);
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

// Keeps each benchmark's fastest time per iteration, for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const double time = run.GetAdjustedCPUTime();
      const auto it = times.find(name);
      if (it == times.end() || time < it->second) times[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto& s = subjects();
  std::printf(
      "page model: %d text units, JSON %zu bytes (peer %zu); request: JSON %zu bytes (peer %zu)\n",
      kTextUnits, s.page_text.size(), s.peer_page_text.size(), s.request_text.size(),
      s.peer_request_text.size());
  RecordingReporter reporter;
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
