// The optional record parses: the engine's optional codec over each record's codec, compiled once
// here.
#include "types/optional_record_parsers.hpp"

namespace wendle::types {
namespace {

// Record appears only in the return type, so it cannot be deduced from the reader and each caller
// must name it.
template <class Record>
base::JsonResult<std::optional<Record>> parse_optional(base::JsonTextReader& reader) {
  return base::OptionalCodec<base::RecordCodec<Record>>::from_text(reader);
}

}  // namespace

// A null is a success that holds an empty optional, while malformed input is an error, so a caller
// has to test the result first and then the optional inside it.
base::JsonResult<std::optional<AccountInfo>> parse_optional_account_info(
    base::JsonTextReader& reader) {
  return parse_optional<AccountInfo>(reader);
}

base::JsonResult<std::optional<WechatLoginPayload>> parse_optional_wechat_login_payload(
    base::JsonTextReader& reader) {
  return parse_optional<WechatLoginPayload>(reader);
}

base::JsonResult<std::optional<Upgrade>> parse_optional_upgrade(base::JsonTextReader& reader) {
  return parse_optional<Upgrade>(reader);
}

base::JsonResult<std::optional<AgentSourceBox>> parse_optional_agent_source_box(
    base::JsonTextReader& reader) {
  return parse_optional<AgentSourceBox>(reader);
}

}  // namespace wendle::types
