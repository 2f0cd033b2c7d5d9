// The operations on the agent records that commands take as arguments or read out of the maker's
// replies, compiled once here.
#include "types/agent_records.hpp"

namespace wendle::types {

base::JsonResult<AgentModel> decode_agent_model(base::JsonValue&& value) {
  return base::decode_from_value<AgentModel>(std::move(value));
}

base::JsonResult<ModelTicket> decode_model_ticket(base::JsonValue&& value) {
  return base::decode_from_value<ModelTicket>(std::move(value));
}

base::JsonResult<ConversationHistory> parse_conversation_history(std::string_view text) {
  return base::decode_from_text<ConversationHistory>(text);
}

}  // namespace wendle::types

template struct wendle::types::RecordIo<wendle::types::ChatTurn>;
template struct wendle::types::RecordIo<wendle::types::AgentSelection>;
template struct wendle::types::RecordIo<wendle::types::ConversationHistory>;
