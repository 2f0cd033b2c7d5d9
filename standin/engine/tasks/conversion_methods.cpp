/*
 * Answers the conversion calls from the request itself: no conversion is looked up or kept here.
 * conversion_record builds the one record that the get, cancel and export replies share and that
 * the default task script sends as its conversion event. Style imports and export records run
 * through the changing-call wrapper with the stores it is given, and a file confirmation is a byte
 * stream that plan_confirm plans. The file's size and digest in a record come from the same
 * generated content that the stream sends by default, so the two agree.
 */
#include "standin/engine/tasks/conversion_methods.hpp"

#include <string>
#include <utility>

#include "base/ascii_case.hpp"
#include "kelvor/sidecar/v2/conversion.pb.h"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr const char* kWordMimeType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// Generated on the first call and kept for the life of the process, so the record's digest, the
// check in plan_confirm and the bytes sent all use one content.
const SharedContent& word_file() {
  static const SharedContent content = generated_content(kWordFileBytes);
  return content;
}

// Sets the payload alone: TaskWatchPlayback::event_step puts in the ids, the snapshot and the
// sequence when a stream sends the event.
TaskWatchEvent progress_event(const char* stage, double fraction) {
  TaskWatchEvent item;
  item.event.mutable_progress()->set_stage(stage);
  item.event.mutable_progress()->set_fraction(fraction);
  return item;
}

// The file a ConfirmFile request names, whole, for the request's conversion snapshot; the engine
// checks the id and the digest the caller expects (in either letter case) before it sends
// anything. The script's resourceBytes sends other bytes in the file's place.
std::expected<StreamPlan, grpc::Status> plan_confirm(const v2::ConversionFileRequest& request,
                                                     const CallScript& script) {
  // The id goes first, so a request with both a wrong id and a wrong digest is answered NOT_FOUND
  // and names "file_id".
  if (request.file_id() != kWordFileId) {
    return std::unexpected(refusal(grpc::StatusCode::NOT_FOUND, "no such file",
                                   "editor_resource_not_found", request.context().request_id(),
                                   "file_id"));
  }
  // The comparison is with the standard file even when the script swaps the content, so a caller
  // can pass this check and then receive bytes that do not match the digest it sent.
  if (!base::equals_ignoring_ascii_case(request.sha256(), word_file()->sha256())) {
    return std::unexpected(refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                   "the digest is not the file's", "editor_request_invalid",
                                   request.context().request_id(), "sha256"));
  }
  StreamPlan plan;
  plan.content = script.resource_bytes ? generated_content(*script.resource_bytes) : word_file();
  // Taken from the content chosen above, not from kWordFileBytes, so a scripted size moves the end
  // of the stream with it.
  plan.end = plan.content->size();
  plan.snapshot = request.task().snapshot();
  plan.mime_type = kWordMimeType;
  return plan;
}

// The ready record with the export's status, which must be "succeeded" or "failed".
OperationOutcome record_export(const v2::ConversionExportRequest& request) {
  const std::string& status = request.status();
  // An exact match in lower case: an empty status, "Succeeded" and the record's own initial
  // "not_exported" are all refused.
  if (status != "succeeded" && status != "failed") {
    return detail::outcome_of(detailed_refusal(
        grpc::StatusCode::INVALID_ARGUMENT, "the export status is unknown",
        "editor_request_invalid", request.file().context().request_id(), "status"));
  }
  // The record is built anew from the reference in the request. The status is not kept with a
  // conversion, so a later GetConversion answers "not_exported" again.
  const v2::ConversionReference& task = request.file().task();
  auto record = conversion_record(task.conversion_id(), task.snapshot(), "ready");
  record.set_export_status(status);
  // Item 0 exists because conversion_record adds one file for the stage "ready"; with another
  // stage the list would be empty and this index out of range.
  record.mutable_files()->mutable_items(0)->set_export_status(status);
  return OperationOutcome{grpc::Status::OK, record.SerializeAsString(), std::nullopt, std::nullopt,
                          std::nullopt};
}

// The id depends on the content alone: the same bytes give the same id under any request id. It is
// "style-" and the first 16 characters of the digest, 22 characters in all.
std::string style_id_of(const std::string& content) {
  return "style-" + stored_content(content)->sha256().substr(0, 16);
}

}  // namespace

// The stage is copied into the record unchecked, and only "ready" brings a file with it. The
// conversion id also names the output set: "c1" gives "output-set-c1".
v2::DtoEditorAgentChatResultWordTask conversion_record(std::string_view conversion_id,
                                                       const v2::SnapshotRef& snapshot,
                                                       std::string_view stage) {
  const bool ready = stage == "ready";
  v2::DtoEditorAgentChatResultWordTask record;
  record.set_schema_version(1);
  record.set_task_id(std::string{conversion_id});
  record.set_output_set_id("output-set-" + std::string{conversion_id});
  record.set_format("word");
  record.set_mode("preserve");
  record.set_artifact_revision_id(snapshot.artifact_revision_id());
  record.set_source_sha256(std::string(64, '0'));
  record.mutable_selected_pages()->add_items(1);
  record.set_stage(std::string{stage});
  // "ready" gives "generated", "cancelled" gives "failed", and another stage, such as "parsing",
  // gives "pending".
  record.set_generation(ready ? "generated" : stage == "cancelled" ? "failed" : "pending");
  record.set_export_status("not_exported");
  if (ready) {
    auto* file = record.mutable_files()->add_items();
    file->set_file_id(std::string{kWordFileId});
    file->set_suggested_name("document.docx");
    file->set_mime_type(kWordMimeType);
    file->set_size(kWordFileBytes);
    file->set_sha256(word_file()->sha256());
    file->mutable_source_pages()->add_items(1);
    file->set_export_status("not_exported");
  } else {
    // The call alone marks the list as present, so a reader finds an empty list here rather than a
    // missing one.
    record.mutable_files();
  }
  record.set_expires_in_seconds(600);
  // Selects case_1 with its default content, so the reason code is set although it carries no
  // value.
  record.mutable_reason_code()->mutable_case_1();
  return record;
}

// The history of a conversion that succeeds: two progress events, the record, then the completed
// status. For a task starting at sequence 0 they are numbered 1 to 4.
std::shared_ptr<const TaskScript> default_conversion_task(const v2::OperationContext& context) {
  auto script = std::make_shared<TaskScript>();
  script->items.emplace_back(progress_event("parsing", 0.25));
  script->items.emplace_back(progress_event("writing", 0.75));
  // The conversion id comes from the start request, so request "r1" leads to "conversion-r1" on
  // every run.
  TaskWatchEvent record;
  *record.event.mutable_conversion() =
      conversion_record("conversion-" + context.request_id(), context.snapshot(), "ready");
  script->items.emplace_back(std::move(record));
  // The status must stay last: the task's end is reported with the snapshot of that moment, which
  // would lack the record if the record came after it.
  TaskWatchEvent completed;
  completed.event.mutable_status()->set_state(v2::TASK_COMPLETED);
  script->items.emplace_back(std::move(completed));
  return script;
}

void add_conversion_methods(MethodTable& table, const ChangingStores& changing) {
  using Service = services::ConversionService;
  // Every id is answered as a ready conversion, since there is no store to ask.
  table.emplace(path_of<Service>("GetConversion"),
                typed_method<v2::ConversionReference, v2::DtoEditorAgentChatResultWordTask>(
                    [](const v2::ConversionReference& request, auto& reply) {
                      reply =
                          conversion_record(request.conversion_id(), request.snapshot(), "ready");
                      return grpc::Status::OK;
                    }));
  // Not a changing call: it leaves no trace, and a GetConversion for the same id still answers
  // "ready" afterwards.
  table.emplace(path_of<Service>("CancelConversion"),
                typed_method<v2::ConversionReference, v2::DtoEditorAgentChatResultWordTask>(
                    [](const v2::ConversionReference& request, auto& reply) {
                      reply = conversion_record(request.conversion_id(), request.snapshot(),
                                                "cancelled");
                      return grpc::Status::OK;
                    }));
  add_changing_method<Service, v2::ImportStyleRequest, v2::DtoWordStyle>(
      table, "ImportStyle", changing,
      [](const v2::ImportStyleRequest& request) -> ChangeOutcome<v2::DtoWordStyle> {
        v2::DtoWordStyle reply;
        reply.set_style_id(style_id_of(request.content()));
        reply.set_status("ready");
        return reply_only(std::move(reply));
      });
  // The export record's operation context sits inside its file request, so it runs through the
  // changing wrapper directly rather than through add_changing_method.
  table.emplace(
      path_of<Service>("RecordExport"),
      scripted_method<v2::ConversionExportRequest, v2::DtoEditorAgentChatResultWordTask>(
          [changing, key = detail::method_key(Service::service_full_name(), "RecordExport")](
              const v2::ConversionExportRequest& request, const CallScript& script,
              v2::DtoEditorAgentChatResultWordTask& reply) {
            // Captures the request by value, so the function does not depend on how long the
            // handler's reference lives.
            auto run = [request] { return record_export(request); };
            std::string encoded;
            grpc::Status status =
                detail::run_changing_call(changing, key, request.file().context(),
                                          request.SerializeAsString(), script, run, encoded);
            // The wrapper hands back encoded bytes, so they are parsed into the typed reply here;
            // after a failure the reply stays as it was.
            if (status.ok()) reply.ParseFromString(encoded);
            return status;
          },
          /*runs_scripted_status=*/true));
  // Opened once for each call. The planner gets the raw request bytes and either plans the whole
  // stream or gives the status that refuses it.
  auto open = [](CallEnvironment environment, std::string peer, RecordCall record) {
    auto planner = [](const grpc::ByteBuffer& bytes,
                      const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
      v2::ConversionFileRequest request;
      // This status carries no request id or field name, unlike the refusals of plan_confirm,
      // because none could be read from the bytes.
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan_confirm(request, script);
    };
    return new_byte_stream_call(environment, kConfirmFilePath, ChunkKind::resource,
                                std::move(planner), std::move(peer), std::move(record));
  };
  // The same constant is the table key and the path given to the call above, so the two cannot
  // drift apart.
  table.emplace(std::string{kConfirmFilePath}, StreamMethod{std::move(open)});
}

}  // namespace wendle::standin
