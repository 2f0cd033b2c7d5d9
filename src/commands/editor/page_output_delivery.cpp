#include "commands/editor/page_output_delivery.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "commands/editor/page_output_pdf.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/background_staging.hpp"
#include "editor/sidecar/export_files.hpp"
#include "editor/sidecar/export_path_checks.hpp"
#include "editor/sidecar/output_names.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

namespace sidecar = editor::sidecar;
using types::PreparedPageOutput;
using types::PreparedPageOutputResponse;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kRequestInvalid = "page_output_request_invalid";
constexpr std::string_view kVerificationFailed = "page_output_verification_failed";
constexpr std::string_view kTargetInvalid = "page_output_target_invalid";
constexpr std::string_view kPathMissing = "page_output_path_missing";
constexpr std::string_view kDirectoryMissing = "page_output_directory_missing";
constexpr std::string_view kBaseNameMissing = "page_output_base_name_missing";
constexpr std::string_view kSizeMismatch = "page_output_size_mismatch";

// Every output's PDF, in output order; nothing is written yet, so the first failure ends it.
[[nodiscard]] base::Result<std::vector<Bytes>> fetch_all(const sidecar::SidecarClient& client,
                                                         std::string_view session_id,
                                                         const PreparedPageOutputResponse& reply) {
  std::vector<Bytes> pdfs;
  pdfs.reserve(reply.outputs.size());
  for (const PreparedPageOutput& output : reply.outputs) {
    auto pdf = fetch_page_output_pdf(client, session_id, output.output_id);
    if (!pdf) return base::fail(std::move(pdf.error()));
    pdfs.push_back(std::move(*pdf));
  }
  return pdfs;
}

[[nodiscard]] base::Result<> verify(const PreparedPageOutputResponse& reply,
                                    const types::PageOutputRequest& request) {
  if (reply.verification_status != "pass" || reply.operation != request.operation ||
      reply.outputs.empty())
    return base::fail(kVerificationFailed);
  return {};
}

[[nodiscard]] base::Result<std::vector<std::filesystem::path>> extract_target(
    const PreparedPageOutputResponse& reply, const PageOutputTargets& targets) {
  if (reply.outputs.size() != 1 || targets.output_directory || targets.base_name)
    return base::fail(kTargetInvalid);
  if (!targets.output_path) return base::fail(kPathMissing);
  auto path = sidecar::validate_export_pdf_path(*targets.output_path);
  if (!path) return base::fail(std::move(path.error()));
  return std::vector<std::filesystem::path>{std::move(*path)};
}

[[nodiscard]] base::Result<std::vector<std::filesystem::path>> split_targets(
    const PreparedPageOutputResponse& reply, const PageOutputTargets& targets) {
  if (targets.output_path) return base::fail(kTargetInvalid);
  if (!targets.output_directory) return base::fail(kDirectoryMissing);
  auto folder = sidecar::validate_page_output_directory(*targets.output_directory);
  if (!folder) return base::fail(std::move(folder.error()));
  if (!targets.base_name) return base::fail(kBaseNameMissing);
  auto base_name = sidecar::validate_page_output_base_name(*targets.base_name);
  if (!base_name) return base::fail(std::move(base_name.error()));
  std::vector<sidecar::OutputPageRange> ranges;
  ranges.reserve(reply.outputs.size());
  for (const PreparedPageOutput& output : reply.outputs) {
    ranges.push_back({output.start_page, output.end_page});
  }
  auto paths = sidecar::name_split_output(*folder, *base_name, ranges);
  if (!paths) return base::fail(std::move(paths.error()));
  return std::move(*paths);
}

// One target per output, all settled before anything is written.
[[nodiscard]] base::Result<std::vector<std::filesystem::path>> choose_targets(
    const PreparedPageOutputResponse& reply, const PageOutputTargets& targets) {
  if (reply.operation == "extract") return extract_target(reply, targets);
  if (reply.operation == "split") return split_targets(reply, targets);
  return base::fail(kTargetInvalid);
}

// The verification of the reply, then one target per output.
[[nodiscard]] base::Result<std::vector<std::filesystem::path>> settle_targets(
    const PreparedPageOutputResponse& reply, const types::PageOutputRequest& request,
    const PageOutputTargets& targets) {
  if (auto verified = verify(reply, request); !verified) return base::fail(verified.error());
  return choose_targets(reply, targets);
}

[[nodiscard]] base::Result<> check_output(const PreparedPageOutput& output, const Bytes& pdf) {
  if (output.page_count < 1 || output.start_page < 1 || output.end_page < output.start_page ||
      output.file_size < 1)
    return base::fail(types::kPageOutputResponseInvalid);
  if (pdf.size() != output.file_size) return base::fail(kSizeMismatch);
  return {};
}

void count_written(types::PageOutputSummary& summary, const PreparedPageOutput& output,
                   std::uint64_t bytes) {
  summary.total_page_count += output.page_count;
  summary.total_file_size += bytes;
}

// The one extraction file, replacing what the chosen path named.
[[nodiscard]] base::Result<> write_extract(const PreparedPageOutput& output, const Bytes& pdf,
                                           const std::filesystem::path& target,
                                           types::PageOutputSummary& summary) {
  if (auto checked = check_output(output, pdf); !checked) return base::fail(checked.error());
  auto written = sidecar::write_export_file(target, pdf);
  if (!written) return base::fail(std::move(written.error()));
  count_written(summary, output, *written);
  return {};
}

// The split: each output is fetched and, when it passes its checks, written beside its name and
// flushed on the blocking pool while the next one arrives, so that neither the transfer nor the
// disk waits for the other; all are then named in output order, each only while its name is
// still free. A failed fetch ends the call with nothing named (the written files go again); the
// first output that fails its checks or its write is answered once every fetch has succeeded and
// the outputs before it are named. The outputs after it are never named.
[[nodiscard]] base::Result<> fetch_and_write_split(
    const sidecar::SidecarClient& client, std::string_view session_id,
    const PreparedPageOutputResponse& reply, const std::vector<std::filesystem::path>& targets,
    types::PageOutputSummary& summary) {
  std::vector<sidecar::StagedSplitOutput> staged;
  staged.reserve(reply.outputs.size());
  std::optional<base::Error> stopped;
  std::optional<sidecar::BackgroundStaging> writing;
  const auto settle_writing = [&] {
    if (!writing) return;
    auto file = writing->finish();
    writing.reset();
    if (file) {
      staged.push_back(std::move(*file));
    } else {
      stopped = std::move(file.error());
    }
  };
  for (std::size_t i = 0; i < reply.outputs.size(); ++i) {
    auto pdf = fetch_page_output_pdf(client, session_id, reply.outputs[i].output_id);
    if (!pdf) return base::fail(std::move(pdf.error()));
    settle_writing();
    if (stopped) continue;
    if (auto checked = check_output(reply.outputs[i], *pdf); !checked) {
      stopped = std::move(checked.error());
      continue;
    }
    writing.emplace(client.background_pool, targets[i], std::move(*pdf));
  }
  settle_writing();
  for (std::size_t i = 0; i < staged.size(); ++i) {
    auto written = sidecar::publish_split_output(std::move(staged[i]));
    if (!written) return base::fail(std::move(written.error()));
    count_written(summary, reply.outputs[i], written->size);
  }
  if (stopped) return base::fail(std::move(*stopped));
  return {};
}

}  // namespace

base::Result<PreparedPageOutputResponse> prepared_output_reply(editor::router::RouteAnswer answer,
                                                               std::string_view response_invalid) {
  return record_reply(std::move(answer), &types::parse_prepared_page_output_response,
                      response_invalid);
}

JsonText page_output_summary_json(const types::PageOutputSummary& summary) {
  return JsonText{base::encode_to_text(summary)};
}

JsonResult run_page_output(const sidecar::SidecarClient& client, std::string_view session_id,
                           const types::PageOutputRequest& request,
                           const PageOutputTargets& targets) {
  const base::JsonValue body = types::RecordIo<types::PageOutputRequest>::to_value(request);
  auto path = editor::router::session_route_path(session_id, {"pages", "output"});
  if (!path) return base::fail(kRequestInvalid);
  auto reply = prepared_output_reply(
      send_route(client,
                 {.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      types::kPageOutputResponseInvalid);
  if (!reply) return base::fail(std::move(reply.error()));
  // The verdict on the reply and the targets is settled before the fetches, so that a split can
  // write each output as it arrives; it is answered only after the fetches, as their failures
  // come first.
  auto chosen = settle_targets(*reply, request, targets);
  types::PageOutputSummary summary{.output_count = reply->outputs.size()};
  if (chosen && reply->operation == "split") {
    auto written = fetch_and_write_split(client, session_id, *reply, *chosen, summary);
    if (!written) return base::fail(std::move(written.error()));
    return page_output_summary_json(summary);
  }
  auto pdfs = fetch_all(client, session_id, *reply);
  if (!pdfs) return base::fail(std::move(pdfs.error()));
  if (!chosen) return base::fail(std::move(chosen.error()));
  auto written = write_extract(reply->outputs.front(), pdfs->front(), chosen->front(), summary);
  if (!written) return base::fail(std::move(written.error()));
  return page_output_summary_json(summary);
}

}  // namespace wendle::commands
