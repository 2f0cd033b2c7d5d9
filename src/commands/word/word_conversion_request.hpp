// One request about a Word conversion (start, status or cancel), shared by the conversion
// commands and by the export, which asks for a fresh status first. The conversion itself is the
// sidecar's: this checks the ids, makes sure the sidecar runs, sends the request and reads the task
// the sidecar reports. Blocks on the sidecar: worker threads only.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/word_request.hpp"
#include "types/word_task.hpp"

namespace wendle::commands {

// Every request of the Word commands, downloads of produced files included.
inline constexpr std::chrono::seconds kWordDeadline{15};

// `action` "start" (with `request`; `task_id` empty), "status" or "cancel". The ids are checked
// first, an empty task id as "new" (the shared output-id code), then the action
// ("conversion_action_invalid"), before the sidecar is contacted. A status goes out as a GET
// without a body, a cancel as a POST of "{}", a start as a POST of the request
// ("conversion_request_invalid" without one). The task as the sidecar reports it, each file's
// suggested name settled as word_file_name.hpp says, or "conversion_response_invalid" for a reply
// that is not one; the codes of the client and the router pass through.
[[nodiscard]] base::Result<types::WordTask> request_word_conversion(
    const SidecarAccess& sidecar, std::string_view session_id, std::string_view task_id,
    std::string_view action, const types::WordRequest* request);

}  // namespace wendle::commands
