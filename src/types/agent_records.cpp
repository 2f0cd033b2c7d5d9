// The operations on the agent records that commands take as arguments, compiled once here.
#include "types/agent_records.hpp"

template struct wendle::types::RecordIo<wendle::types::ChatTurn>;
template struct wendle::types::RecordIo<wendle::types::AgentSelection>;
