// The text sources of a page: their list, one source in slices, and the two-step deletion and the
// unknown-character inspection of one source. Replies are read as their records and written back
// in the record's own form. Confirmation tickets are passed to the sidecar and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/states/editor_sidecar_state.hpp"
#include "commands/command_frame.hpp"

namespace wendle::commands {

using app::EditorSidecarState;

// The delete commit's own check of the session id.
inline constexpr std::string_view kSourceDeleteRequestInvalid = "source_delete_request_invalid";
inline constexpr std::string_view kSourceDetailResponseInvalid = "source_detail_response_invalid";

JsonResult editor_sources(Application& app, EditorSidecarState& state, std::string session_id,
                          std::uint64_t page, std::uint64_t offset,
                          std::optional<std::string> revision);

JsonResult editor_source_detail(Application& app, EditorSidecarState& state, std::string session_id,
                                std::uint64_t page, std::string source_id, std::string revision,
                                std::uint64_t offset);

JsonResult editor_source_delete_prepare(Application& app, EditorSidecarState& state,
                                        std::string session_id, std::uint64_t page,
                                        std::string source_id, std::string revision);

JsonResult editor_source_delete_commit(Application& app, EditorSidecarState& state,
                                       std::string session_id, std::string confirmation_id,
                                       bool confirmed);

JsonResult editor_unknown_unicode_inspect(Application& app, EditorSidecarState& state,
                                          std::string session_id, std::uint64_t page,
                                          std::string source_id, std::string revision);

}  // namespace wendle::commands
