// The records that a reply may hold as a member that can be null: the account in an API reply's
// `data`, the start of a QR sign-in likewise, an offered upgrade, and the box of a source place in
// an agent answer. Each reads exactly one value at the reader's position: null (white space around
// it allowed) is absent, anything else is the record in its object or array form. A misspelt null
// fails with "expected ident", a cut-off one with "EOF while parsing a value", every failure with
// its position; on success the reader stands after the value, where the enclosing record goes on.
#pragma once

#include <optional>

#include "base/json_error.hpp"
#include "base/json_text_reader.hpp"
#include "types/account_records.hpp"
#include "types/agent_records.hpp"
#include "types/update_records.hpp"

namespace wendle::types {

[[nodiscard]] base::JsonResult<std::optional<AccountInfo>> parse_optional_account_info(
    base::JsonTextReader& reader);
[[nodiscard]] base::JsonResult<std::optional<WechatLoginPayload>>
parse_optional_wechat_login_payload(base::JsonTextReader& reader);
[[nodiscard]] base::JsonResult<std::optional<Upgrade>> parse_optional_upgrade(
    base::JsonTextReader& reader);
[[nodiscard]] base::JsonResult<std::optional<AgentSourceBox>> parse_optional_agent_source_box(
    base::JsonTextReader& reader);

}  // namespace wendle::types
