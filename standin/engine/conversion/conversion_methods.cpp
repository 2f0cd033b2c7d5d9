/*
 * Registers five calls on Word conversions in the method table: reading a conversion, cancelling
 * it, importing a style, recording an export and streaming the finished file. The handlers all
 * capture one shared ConversionStore, so a cancel or a recorded export shows in later reads.
 * Reading and cancelling go straight to the store, while the style import and the export record
 * pass through the wrapper for changing calls. The file stream is first planned by plan_confirm,
 * which answers with either a plan or the refusal to send in its place.
 */
#include "standin/engine/conversion/conversion_methods.hpp"

#include <string>
#include <utility>

#include "base/ascii_case.hpp"
#include "kelvor/sidecar/v2/conversion.pb.h"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/conversion/conversion_task.hpp"
#include "standin/engine/conversion/word_styles.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Shared by the read, cancel and file calls; the first two pass no request id, so their refusals
// carry an empty one.
grpc::Status unknown_conversion(const std::string& request_id = {}) {
  return refusal(grpc::StatusCode::NOT_FOUND, "no such conversion", "editor_resource_not_found",
                 request_id, "conversion_id");
}

// The file a ConfirmFile request names, whole, for the request's conversion snapshot; the engine
// checks the id and the digest the caller expects (in either letter case) before it sends
// anything. The script's resourceBytes sends other bytes in the file's place.
std::expected<StreamPlan, grpc::Status> plan_confirm(const ConversionStore& conversions,
                                                     const v2::ConversionFileRequest& request,
                                                     const CallScript& script) {
  const std::string& request_id = request.context().request_id();
  const v2::ConversionReference& task = request.task();
  // The store hands out a copy, so a cancel after this line clears the store's file but not the
  // one held here, and the plan keeps its content.
  auto conversion = conversions.find(task.snapshot().session_id(), task.conversion_id());
  if (!conversion) return std::unexpected(unknown_conversion(request_id));
  // A known conversion can still lack a file: it is null until the work has set it, and again
  // after a cancel that leaves no saved file.
  if (request.file_id() != kWordFileId || !conversion->file) {
    return std::unexpected(refusal(grpc::StatusCode::NOT_FOUND, "no such file",
                                   "editor_resource_not_found", request_id, "file_id"));
  }
  // The digest is compared with the stored file's even when the script puts other bytes in its
  // place, so the caller has to give the stored file's digest either way.
  if (!base::equals_ignoring_ascii_case(request.sha256(), conversion->file->sha256())) {
    return std::unexpected(refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                   "the digest is not the file's", "editor_request_invalid",
                                   request_id, "sha256"));
  }
  StreamPlan plan;
  plan.content =
      script.resource_bytes ? generated_content(*script.resource_bytes) : conversion->file;
  // Taken from the content just chosen, so that scripted bytes of another length still get a
  // matching end; it has to follow the assignment above.
  plan.end = plan.content->size();
  plan.snapshot = task.snapshot();
  plan.mime_type = kWordMimeType;
  return plan;
}

// The task's export status from its files': every one saved, none, or some.
std::string export_status_of(const v2::DtoEditorAgentChatResultWordTask& record) {
  std::size_t succeeded = 0;
  std::size_t failed = 0;
  for (const auto& file : record.files().items()) {
    succeeded += file.export_status() == "succeeded";
    failed += file.export_status() == "failed";
  }
  const std::size_t files = static_cast<std::size_t>(record.files().items_size());
  // With no files both counts are 0 and would match, hence the test for files first. Of three
  // files, two succeeded and one failed give "partial"; one failed and two without a result give
  // "failed".
  if (files > 0 && succeeded == files) return "succeeded";
  if (succeeded > 0) return "partial";
  return failed > 0 ? "failed" : "not_exported";
}

// The record with the export's status, which must be "succeeded" or "failed"; a failure report
// never overwrites a success already recorded.
OperationOutcome record_export(ConversionStore& conversions,
                               const v2::ConversionExportRequest& request) {
  const std::string& status = request.status();
  const std::string& request_id = request.file().context().request_id();
  // Tested before the store is touched, so an unknown status leaves the record as it was.
  if (status != "succeeded" && status != "failed") {
    return detail::outcome_of(detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT,
                                               "the export status is unknown",
                                               "editor_request_invalid", request_id, "status"));
  }
  const v2::ConversionReference& task = request.file().task();
  std::optional<v2::DtoEditorAgentChatResultWordTask> record;
  // The callback runs only for a known conversion that is not cancelled, so a record still empty
  // afterwards means one of those two cases. It runs under the store's lock and must not call the
  // store itself.
  conversions.update(task.snapshot().session_id(), task.conversion_id(), [&](Conversion& c) {
    for (auto& file : *c.record.mutable_files()->mutable_items()) {
      if (file.file_id() == request.file().file_id() && file.export_status() != "succeeded")
        file.set_export_status(status);
    }
    // Derived from all the files, so it is worked out after the loop: with two files, one already
    // "succeeded", a "failed" report for the other gives "partial".
    c.record.set_export_status(export_status_of(c.record));
    record = c.record;
  });
  if (!record) {
    // A cancelled conversion still answers with its record.
    if (auto kept = conversions.find(task.snapshot().session_id(), task.conversion_id()))
      record = kept->record;
  }
  if (!record) {
    return detail::outcome_of(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such conversion",
                                               "editor_resource_not_found", request_id,
                                               "file.task.conversion_id"));
  }
  // The outcome carries the record as bytes; the RecordExport handler parses them back into its
  // reply.
  return OperationOutcome{grpc::Status::OK, record->SerializeAsString(), std::nullopt, std::nullopt,
                          std::nullopt};
}

// The id depends on the file's bytes alone: "style-" and the first 16 characters of their digest,
// 22 characters in all.
std::string style_id_of(const std::string& content) {
  return "style-" + stored_content(content)->sha256().substr(0, 16);
}

}  // namespace

// Each handler holds its own reference to the store, so the store lives at least as long as the
// handlers in the table.
void add_conversion_methods(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<ConversionStore> conversions) {
  using Service = services::ConversionService;
  table.emplace(path_of<Service>("GetConversion"),
                typed_method<v2::ConversionReference, v2::DtoEditorAgentChatResultWordTask>(
                    [conversions](const v2::ConversionReference& request, auto& reply) {
                      auto found = conversions->find(request.snapshot().session_id(),
                                                     request.conversion_id());
                      if (!found) return unknown_conversion();
                      // Moving is fine here because the store returned a copy; the record it keeps
                      // is untouched.
                      reply = std::move(found->record);
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<Service>("CancelConversion"),
                typed_method<v2::ConversionReference, v2::DtoEditorAgentChatResultWordTask>(
                    [conversions](const v2::ConversionReference& request, auto& reply) {
                      auto cancelled = conversions->cancel(request.snapshot().session_id(),
                                                           request.conversion_id());
                      if (!cancelled) return unknown_conversion();
                      reply = std::move(*cancelled);
                      return grpc::Status::OK;
                    }));
  // A style reference is a real Word file: its styles part is kept for the session; the receipt
  // names it by its bytes' digest.
  add_changing_method<Service, v2::ImportStyleRequest, v2::DtoWordStyle>(
      table, "ImportStyle", changing,
      [conversions](const v2::ImportStyleRequest& request) -> ChangeOutcome<v2::DtoWordStyle> {
        // The styles part is read before anything is kept, so a file without one is refused and
        // leaves no style behind.
        auto styles = styles_part_of(request.content());
        if (!styles) {
          return std::unexpected(detailed_refusal(
              grpc::StatusCode::INVALID_ARGUMENT, "the file is no Word document with styles",
              "conversion_style_invalid", request.context().request_id(), "content"));
        }
        v2::DtoWordStyle reply;
        reply.set_style_id(style_id_of(request.content()));
        reply.set_status("ready");
        // The id is read from the reply, so this has to come before the reply is moved out.
        // Importing the same bytes again in a session gives the same id and replaces the kept
        // styles.
        conversions->keep_style(request.context().snapshot().session_id(), reply.style_id(),
                                std::move(*styles));
        return reply_only(std::move(reply));
      });
  // The export record's operation context sits inside its file request, so it runs through the
  // changing wrapper directly rather than through add_changing_method.
  table.emplace(
      path_of<Service>("RecordExport"),
      scripted_method<v2::ConversionExportRequest, v2::DtoEditorAgentChatResultWordTask>(
          [changing, conversions,
           key = detail::method_key(Service::service_full_name(), "RecordExport")](
              const v2::ConversionExportRequest& request, const CallScript& script,
              v2::DtoEditorAgentChatResultWordTask& reply) {
            // Captures the store and the request by value, so the operation owns what it needs and
            // does not depend on the handler's references.
            auto run = [conversions, request] { return record_export(*conversions, request); };
            std::string encoded;
            grpc::Status status =
                detail::run_changing_call(changing, key, request.file().context(),
                                          request.SerializeAsString(), script, run, encoded);
            // The bytes are parsed only on success; on a refusal the status alone is the answer.
            if (status.ok()) reply.ParseFromString(encoded);
            return status;
          },
          /*runs_scripted_status=*/true));
  // Works in two steps: open makes the call object for one stream, and the planner inside it turns
  // that stream's request into a plan or a refusal.
  auto open = [conversions](CallEnvironment environment, std::string peer, RecordCall record) {
    auto planner = [conversions](
                       const grpc::ByteBuffer& bytes,
                       const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
      v2::ConversionFileRequest request;
      // The planner gets the raw request bytes, unlike the typed handlers above, so it parses them
      // itself and refuses what does not parse.
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan_confirm(*conversions, request, script);
    };
    return new_byte_stream_call(environment, kConfirmFilePath, ChunkKind::resource,
                                std::move(planner), std::move(peer), std::move(record));
  };
  table.emplace(std::string{kConfirmFilePath}, StreamMethod{std::move(open)});
}

}  // namespace wendle::standin
