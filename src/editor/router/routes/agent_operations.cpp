/*
 * Builds the typed request for each unary agent operation and sends it through run_route_call,
 * with the service method chosen at compile time. Three templates cover the common shapes: a read
 * of the session, a read of one item and a change to one item. The functions below mostly just
 * name the method for a template; those whose message differs build it themselves. Where a body
 * must be read, that comes before the call, so a bad body returns its error without a send.
 */
#include "editor/router/routes/agent_operations.hpp"

#include <string>
#include <utility>

#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Agent = v2::rpc::AgentService;

template <class Method>
AgentReply read_session(const AgentRead& read) {
  // Method appears in no parameter, so it cannot be deduced and each caller has to name it.
  return run_route_call<Method>(read.client, v2::AgentSessionRequest{.snapshot = read.snapshot},
                                read.deadline);
}

template <class Method>
AgentReply read_item(const AgentRead& read, std::string_view item) {
  // The identifier is copied, since the message holds a string while the argument is a view into
  // the request's path.
  const v2::AgentItemRequest request{.snapshot = read.snapshot, .item_id = std::string{item}};
  return run_route_call<Method>(read.client, request, read.deadline);
}

template <class Method>
AgentReply change_item(const AgentChange& change, std::string_view item) {
  // Carries the operation context where read_item carries the snapshot; the call function is the
  // same for both.
  const v2::AgentItemOperationRequest request{.context = change.context,
                                              .item_id = std::string{item}};
  return run_route_call<Method>(change.client, request, change.deadline);
}

}  // namespace

AgentReply route_agent_list_conversations(const AgentRead& read) {
  return read_session<Agent::ListConversations>(read);
}

AgentReply route_agent_get_current(const AgentRead& read) {
  return read_session<Agent::GetCurrent>(read);
}

AgentReply route_agent_get_memory(const AgentRead& read) {
  return read_session<Agent::GetMemory>(read);
}

AgentReply route_agent_get_history(const AgentRead& read, std::string_view item) {
  return read_item<Agent::GetHistory>(read, item);
}

AgentReply route_agent_get_run(const AgentRead& read, std::string_view item) {
  return read_item<Agent::GetRun>(read, item);
}

AgentReply route_agent_get_output(const AgentRead& read, std::string_view item) {
  return read_item<Agent::GetOutput>(read, item);
}

AgentReply route_agent_get_extract(const AgentRead& read, std::string_view item) {
  return read_item<Agent::GetExtract>(read, item);
}

AgentReply route_agent_create_conversation(const AgentChange& change) {
  // The request is the context alone, so there is nothing to check before sending.
  return run_route_call<Agent::CreateConversation>(
      change.client, v2::AgentOperationRequest{.context = change.context}, change.deadline);
}

AgentReply route_agent_update_memory(const AgentChange& change, const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::AgentMemoryCommand>(body);
  // Has to come before the command is moved out below, as a failed result holds no value.
  if (!command) return base::fail(std::move(command.error()));
  const v2::AgentMemoryRequest request{.context = change.context, .command = std::move(*command)};
  return run_route_call<Agent::UpdateMemory>(change.client, request, change.deadline);
}

AgentReply route_agent_delete_conversation(const AgentChange& change, std::string_view item) {
  return change_item<Agent::DeleteConversation>(change, item);
}

AgentReply route_agent_cancel_run(const AgentChange& change, std::string_view item) {
  return change_item<Agent::CancelRun>(change, item);
}

AgentReply route_agent_cancel_extract(const AgentChange& change, std::string_view item) {
  return change_item<Agent::CancelExtract>(change, item);
}

// The file is taken by value and moved into the message. It already holds its own operation
// context, so change.context is not read here; the caller must have built both from the same one.
AgentReply route_agent_record_extract_export(const AgentChange& change,
                                             v2::AgentExtractConfirmRequest file,
                                             const base::JsonValue& body) {
  auto status = required_json_string(body, "status");
  if (!status) return base::fail(std::move(status.error()));
  const v2::AgentExtractExportRequest request{.file = std::move(file),
                                              .status = std::move(*status)};
  return run_route_call<Agent::RecordExtractExport>(change.client, request, change.deadline);
}

}  // namespace wendle::editor::router
