/*
 * Supplies a fixed task script for agent chats and registers two byte-stream methods that serve
 * generated extract content. For an extract, the request is parsed into its message type, a plan
 * function turns it into a StreamPlan, and the byte-stream call is created with that planner. The
 * content depends on constants and, for previews, the page number, not on a real document.
 */
#include "standin/engine/agent_methods.hpp"

#include <string>
#include <utility>

#include "kelvor/sidecar/v2/agent.grpc.pb.h"
#include "standin/engine/artifact_content.hpp"
#include "standin/engine/byte_stream_call.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr std::string_view kAnswer = "The document has one page.";

TaskWatchEvent text_event(std::string text) {
  TaskWatchEvent item;
  item.event.mutable_text_delta()->set_text(std::move(text));
  return item;
}

// Wraps a typed plan function as a stream method, so that each extract only has to say what it
// streams. The path is captured as a view, so the text behind it must outlive the registered
// method.
template <class Request>
StreamMethod extract_stream(std::string_view path, std::function<StreamPlan(const Request&)> plan) {
  return StreamMethod{[path, plan = std::move(plan)](CallEnvironment environment, std::string peer,
                                                     RecordCall record) {
    // The planner takes its own copy of `plan`, because the outer function may be called again for
    // further streams. The call script it is handed goes unused.
    auto planner = [plan](const grpc::ByteBuffer& bytes,
                          const CallScript&) -> std::expected<StreamPlan, grpc::Status> {
      Request request;
      // Bytes that do not parse end in INVALID_ARGUMENT, and `plan` never sees a half-read
      // request.
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan(request);
    };
    return new_byte_stream_call(environment, path, ChunkKind::resource, std::move(planner),
                                std::move(peer), std::move(record));
  }};
}

// Plans a stream of the content from its start to its last byte.
StreamPlan whole(SharedContent content, const v2::SnapshotRef& snapshot, std::string mime_type) {
  StreamPlan plan;
  // The size has to be read before the next line moves the content away; after the move the
  // pointer must not be followed.
  plan.end = content->size();
  plan.content = std::move(content);
  plan.snapshot = snapshot;
  plan.mime_type = std::move(mime_type);
  return plan;
}

}  // namespace

std::shared_ptr<const TaskScript> default_agent_task(const v2::AgentChatRequest& request) {
  auto script = std::make_shared<TaskScript>();
  script->items.emplace_back(text_event("Reading page 1. "));
  script->items.emplace_back(text_event(std::string{kAnswer}));
  TaskWatchEvent result;
  auto* answer = result.event.mutable_agent_result()->mutable_case_1();
  answer->set_kind("answer");
  answer->set_answer(std::string{kAnswer});
  answer->mutable_read_pages()->add_items(1);
  answer->set_request_id(request.command().request_id());
  // The result carries the request id but no conversation, run or revision.
  answer->set_status("completed");
  script->items.emplace_back(std::move(result));
  TaskWatchEvent completed;
  completed.event.mutable_status()->set_state(v2::TASK_COMPLETED);
  script->items.emplace_back(std::move(completed));
  return script;
}

void add_agent_methods(MethodTable& table) {
  table.emplace(std::string{kPreviewExtractPath},
                extract_stream<v2::AgentExtractPreviewRequest>(
                    kPreviewExtractPath, [](const v2::AgentExtractPreviewRequest& request) {
                      // The page number varies the size, so different pages usually give previews
                      // of different lengths. The remainder keeps the addition below 1000 bytes:
                      // page 7 adds 7, and page 1007 adds 7 as well.
                      return whole(
                          generated_content(kExtractPreviewBytes + request.page_number() % 1000),
                          request.snapshot(), "image/png");
                    }));
  table.emplace(std::string{kConfirmExtractPath},
                extract_stream<v2::AgentExtractConfirmRequest>(
                    kConfirmExtractPath, [](const v2::AgentExtractConfirmRequest& request) {
                      // Each confirmed extract has the same size, whatever was asked for; only the
                      // snapshot is taken from the request.
                      return whole(generated_content(kExtractFileBytes),
                                   request.context().snapshot(), "application/pdf");
                    }));
}

}  // namespace wendle::standin
