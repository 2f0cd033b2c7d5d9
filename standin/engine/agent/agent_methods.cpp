#include "standin/engine/agent/agent_methods.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "standin/engine/assets/tiny_png.hpp"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr std::string_view kAnswer = "The document has one page.";
// Where the filler chunk goes: after the tiny picture's header and data, before its end chunk.
constexpr std::size_t kTinyPngEndChunk = 55;
constexpr std::size_t kChunkFrame = 12;  // length, type, CRC

std::uint32_t png_crc(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void append_big_endian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

const SharedContent& extract_file() {
  static const SharedContent content = generated_content(kExtractFileBytes);
  return content;
}

// The engine's one extract, under any output id: page 1 of the request's revision.
v2::DtoEditorAgentExtract extract_record(const std::string& output_id,
                                         const v2::SnapshotRef& snapshot,
                                         const std::string& request_id,
                                         const std::string& export_status) {
  v2::DtoEditorAgentExtract record;
  record.set_request_id(request_id);
  record.set_output_id(output_id);
  record.set_artifact_revision_id(snapshot.artifact_revision_id());
  record.set_start_page(1);
  record.set_end_page(1);
  record.set_page_count(1);
  record.set_file_size(kExtractFileBytes);
  record.set_sha256(extract_file()->sha256());
  record.mutable_selected_pages()->add_items(1);
  record.mutable_excluded_ranges();
  auto* source = record.mutable_page_sources()->add_items();
  source->set_output_page(1);
  source->set_source_page(1);
  source->set_document_id("document-of-" + snapshot.session_id());
  source->set_artifact_revision_id(snapshot.artifact_revision_id());
  record.set_verification_status("pass");
  record.set_candidate_status("ready");
  record.set_export_status(export_status);
  record.set_expires_in_seconds(600);
  record.set_schema_version(2);
  return record;
}

TaskWatchEvent text_event(std::string text) {
  TaskWatchEvent item;
  item.event.mutable_text_delta()->set_text(std::move(text));
  return item;
}

template <class Request>
StreamMethod extract_stream(std::string_view path,
                            std::function<StreamPlan(const Request&, const CallScript&)> plan) {
  return StreamMethod{[path, plan = std::move(plan)](CallEnvironment environment, std::string peer,
                                                     RecordCall record) {
    auto planner = [plan](const grpc::ByteBuffer& bytes,
                          const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
      Request request;
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan(request, script);
    };
    return new_byte_stream_call(environment, path, ChunkKind::resource, std::move(planner),
                                std::move(peer), std::move(record));
  }};
}

StreamPlan whole(SharedContent content, const v2::SnapshotRef& snapshot, std::string mime_type) {
  StreamPlan plan;
  plan.end = content->size();
  plan.content = std::move(content);
  plan.snapshot = snapshot;
  plan.mime_type = std::move(mime_type);
  return plan;
}

}  // namespace

std::string preview_png(std::uint64_t size) {
  const std::string tiny = tiny_png_bytes();
  std::string png = tiny.substr(0, kTinyPngEndChunk);
  const std::uint64_t smallest = tiny.size() + kChunkFrame;
  const std::uint64_t filler = size > smallest ? size - smallest : 0;
  append_big_endian(png, static_cast<std::uint32_t>(filler));
  std::string chunk = "prVw";
  chunk.append(filler, 'w');
  png += chunk;
  append_big_endian(png, png_crc(chunk));
  png += tiny.substr(kTinyPngEndChunk);
  png.resize(std::min<std::uint64_t>(png.size(), size));
  return png;
}

std::shared_ptr<const TaskScript> default_agent_task(const v2::AgentChatRequest& request,
                                                     const std::string& conversation_id,
                                                     const std::string& run_id) {
  auto script = std::make_shared<TaskScript>();
  script->items.emplace_back(text_event("Reading page 1. "));
  script->items.emplace_back(text_event(std::string{kAnswer}));
  TaskWatchEvent result;
  auto* answer = result.event.mutable_agent_result()->mutable_case_1();
  answer->set_kind("answer");
  answer->set_answer(std::string{kAnswer});
  answer->mutable_read_pages()->add_items(1);
  answer->set_request_id(request.command().request_id());
  answer->set_status("completed");
  answer->set_artifact_revision_id(request.context().snapshot().artifact_revision_id());
  answer->set_conversation_id(conversation_id);
  answer->set_run_id(run_id);
  script->items.emplace_back(std::move(result));
  TaskWatchEvent completed;
  completed.event.mutable_status()->set_state(v2::TASK_COMPLETED);
  script->items.emplace_back(std::move(completed));
  return script;
}

void add_agent_methods(MethodTable& table) {
  using Service = services::AgentService;
  // The script's resourceBytes makes the page a PNG of that size, or the confirmed file that many
  // other bytes, as a faulty engine might send.
  table.emplace(
      std::string{kPreviewExtractPath},
      extract_stream<v2::AgentExtractPreviewRequest>(
          kPreviewExtractPath,
          [](const v2::AgentExtractPreviewRequest& request, const CallScript& script) {
            const std::uint64_t size =
                script.resource_bytes.value_or(kExtractPreviewBytes + request.page_number() % 1000);
            return whole(stored_content(preview_png(size)), request.snapshot(), "image/png");
          }));
  table.emplace(std::string{kConfirmExtractPath},
                extract_stream<v2::AgentExtractConfirmRequest>(
                    kConfirmExtractPath,
                    [](const v2::AgentExtractConfirmRequest& request, const CallScript& script) {
                      return whole(script.resource_bytes ? generated_content(*script.resource_bytes)
                                                         : extract_file(),
                                   request.context().snapshot(), "application/pdf");
                    }));
  table.emplace(path_of<Service>("GetExtract"),
                typed_method<v2::AgentItemRequest, v2::EditorAgentCandidateChoice>(
                    [](const v2::AgentItemRequest& request, auto& reply) {
                      *reply.mutable_case_1() =
                          extract_record(request.item_id(), request.snapshot(), "", "not_exported");
                      return grpc::Status::OK;
                    }));
  table.emplace(
      path_of<Service>("RecordExtractExport"),
      typed_method<v2::AgentExtractExportRequest, v2::EditorAgentCandidateChoice>(
          [](const v2::AgentExtractExportRequest& request, auto& reply) {
            const auto& file = request.file();
            if (request.status() != "succeeded" && request.status() != "failed") {
              return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the export status is unknown",
                             "editor_request_invalid", file.context().request_id(), "status");
            }
            *reply.mutable_case_1() = extract_record(file.output_id(), file.context().snapshot(),
                                                     file.context().request_id(), request.status());
            return grpc::Status::OK;
          }));
  table.emplace(path_of<Service>("CancelExtract"),
                typed_method<v2::AgentItemOperationRequest, v2::AgentCancelled>(
                    [](const v2::AgentItemOperationRequest&, auto& reply) {
                      reply.set_cancelled(true);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin
