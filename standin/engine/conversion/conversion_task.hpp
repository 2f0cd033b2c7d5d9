// A Word conversion as the engine's own task: the record its start snapshot carries (stage
// "queued"), and the work that follows on a thread of its own, telling the task's events as they
// happen: the progress of each page converted ("parsing", the share of pages done), "writing",
// then the record ready with its file (or failed with its reason, or cancelled) and the task's
// end. A cancel (ConversionService.CancelConversion) stops the work within a page.
#pragma once

#include <functional>
#include <memory>

#include "kelvor/sidecar/v2/conversion.pb.h"
#include "standin/engine/conversion/conversion_store.hpp"
#include "standin/engine/script/task_watch_script.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

inline constexpr std::string_view kWordFileId = "word-file-1";
inline constexpr const char* kWordMimeType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

struct ConversionStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<ConversionStore> conversions;
};

// The record a conversion starts with: its id "conversion-<request id>", stage "queued".
kelvor::sidecar::v2::DtoEditorAgentChatResultWordTask queued_conversion(
    const kelvor::sidecar::v2::StartConversionRequest& request, const ConversionStores& stores);

// Starts the conversion's work; `send` adds an event (a payload only) to the task's history.
void start_conversion_work(const ConversionStores& stores,
                           const kelvor::sidecar::v2::StartConversionRequest& request,
                           kelvor::sidecar::v2::DtoEditorAgentChatResultWordTask record,
                           std::function<void(TaskWatchEvent)> send);

}  // namespace wendle::standin
