// The records of the AI agent: model offers and the ticket for a run, the selection a chat request
// carries, conversation turns with the document places they cite, and the result of an extract
// export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

struct AgentModel {
  std::int64_t id = 0;
  std::string provider;
  std::string model;
  friend bool operator==(const AgentModel&, const AgentModel&) = default;
};

// The maker's permission for one agent run; the chat passes all of it on to the sidecar's agent.
struct ModelTicket {
  std::string ticket;
  std::string request_id;  // belongs to the ticket
  std::string model;
  std::uint64_t max_input_tokens = 0;
  std::uint64_t max_output_tokens = 0;
  friend bool operator==(const ModelTicket&, const ModelTicket&) = default;
};

// The unit selected in the editor when the agent is asked.
struct AgentSelection {
  std::uint64_t page = 0;
  std::string unit_id;   // logical id of the unit in the current snapshot
  std::string revision;  // revision of the unit's owner, not the artifact revision
  friend bool operator==(const AgentSelection&, const AgentSelection&) = default;
};

// An axis-aligned rectangle in page coordinates, not screen pixels.
struct AgentSourceBox {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const AgentSourceBox&, const AgentSourceBox&) = default;
};

// A place in the document that an agent answer refers to.
struct AgentSourceRef {
  std::uint64_t page_number = 0;  // from 1, for the reader
  std::string artifact_revision_id;
  std::optional<AgentSourceBox> bbox;
  std::optional<base::Point> point;  // page coordinates
  friend bool operator==(const AgentSourceRef&, const AgentSourceRef&) = default;
};

// One message of an agent conversation.
struct ChatTurn {
  std::string role;  // "user" or "assistant"; passed on unchecked
  std::string content;
  std::optional<std::string> event_id;  // the stored conversation event
  std::optional<std::string> run_id;    // the agent run
  std::optional<std::string> artifact_revision_id;
  std::optional<std::vector<base::JsonValue>> output_refs;
  std::optional<std::vector<AgentSourceRef>> source_refs;
  friend bool operator==(const ChatTurn&, const ChatTurn&) = default;
};

struct ConversationHistory {
  std::optional<std::string> conversation_id;
  std::vector<ChatTurn> messages;  // in the server's order
  friend bool operator==(const ConversationHistory&, const ConversationHistory&) = default;
};

struct AgentExtractExportResult {
  std::uint64_t file_size = 0;
  bool export_recorded = false;
  friend bool operator==(const AgentExtractExportResult&,
                         const AgentExtractExportResult&) = default;
};

// Read out of a maker reply value in object or array form. The value is used up: its strings move
// into the record. A failure's text may quote a value of the reply, a ticket among them, so it
// stays out of logs.
[[nodiscard]] base::JsonResult<AgentModel> decode_agent_model(base::JsonValue&& value);
[[nodiscard]] base::JsonResult<ModelTicket> decode_model_ticket(base::JsonValue&& value);

// A whole reply text holding one ConversationHistory (white space may follow it, nothing else);
// members the record does not know are skipped.
[[nodiscard]] base::JsonResult<ConversationHistory> parse_conversation_history(
    std::string_view text);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::AgentModel> {
  using R = types::AgentModel;
  static constexpr auto spec = record<R>("AgentModel", UnknownKeys::ignore,
      required("id", &R::id),
      required("provider", &R::provider),
      required("model", &R::model));
};

template <>
struct JsonRecord<types::ModelTicket> {
  using R = types::ModelTicket;
  static constexpr auto spec = record<R>("ModelTicket", UnknownKeys::ignore,
      required("ticket", &R::ticket),
      required("requestId", &R::request_id),
      required("model", &R::model),
      required<SizeCodec>("maxInputTokens", &R::max_input_tokens),
      required<SizeCodec>("maxOutputTokens", &R::max_output_tokens));
};

template <>
struct JsonRecord<types::AgentSelection> {
  using R = types::AgentSelection;
  static constexpr auto spec = record<R>("AgentSelection", UnknownKeys::ignore,
      required("page", &R::page),
      required("unitId", &R::unit_id),
      required("revision", &R::revision));
};

template <>
struct JsonRecord<types::AgentSourceBox> {
  using R = types::AgentSourceBox;
  static constexpr auto spec = record<R>("AgentSourceBox", UnknownKeys::ignore,
      required("x0", &R::x0),
      required("y0", &R::y0),
      required("x1", &R::x1),
      required("y1", &R::y1));
};

// The array form may leave off "point", or "bbox" and "point".
template <>
struct JsonRecord<types::AgentSourceRef> {
  using R = types::AgentSourceRef;
  static constexpr auto spec = record<R>("AgentSourceRef", UnknownKeys::ignore,
      required("pageNumber", &R::page_number),
      required("artifactRevisionId", &R::artifact_revision_id),
      absent_at_array_end(optional("bbox", &R::bbox, WhenAbsent::omit)),
      absent_at_array_end(optional("point", &R::point, WhenAbsent::omit)));
};

// A present list is written even when empty. The array form may end after "content" or any later
// member; the members it leaves off are none.
template <>
struct JsonRecord<types::ChatTurn> {
  using R = types::ChatTurn;
  static constexpr auto spec = record<R>("ChatTurn", UnknownKeys::ignore,
      required("role", &R::role),
      required("content", &R::content),
      absent_at_array_end(optional("eventId", &R::event_id, WhenAbsent::omit)),
      absent_at_array_end(optional("runId", &R::run_id, WhenAbsent::omit)),
      absent_at_array_end(optional("artifactRevisionId", &R::artifact_revision_id,
                                   WhenAbsent::omit)),
      absent_at_array_end(optional("outputRefs", &R::output_refs, WhenAbsent::omit)),
      absent_at_array_end(optional("sourceRefs", &R::source_refs, WhenAbsent::omit)));
};

template <>
struct JsonRecord<types::ConversationHistory> {
  using R = types::ConversationHistory;
  static constexpr auto spec = record<R>("ConversationHistory", UnknownKeys::ignore,
      optional("conversationId", &R::conversation_id),
      required("messages", &R::messages));
};

template <>
struct JsonRecord<types::AgentExtractExportResult> {
  using R = types::AgentExtractExportResult;
  static constexpr auto spec = record<R>("AgentExtractExportResult", UnknownKeys::ignore,
      required("fileSize", &R::file_size),
      required("exportRecorded", &R::export_recorded));
};
// clang-format on

}  // namespace wendle::base

extern template struct wendle::types::RecordIo<wendle::types::ChatTurn>;
extern template struct wendle::types::RecordIo<wendle::types::AgentSelection>;
extern template struct wendle::types::RecordIo<wendle::types::ConversationHistory>;
