// The usage event of a document's first open in the sidecar: how large the opened documents are
// and how often opening fails, without anything that names a file or the failure's details.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "types/editor_session.hpp"

namespace wendle::app {

class Application;

// "lt_1mb", "1_10mb", "10_50mb", "50_200mb" or "gte_200mb" (MiB bounds, each upper one excluded).
std::string_view file_size_bucket(std::uint64_t bytes);

// Records "pdf_opened" with "pageCount" and "fileSizeBucket", or "pdf_open_failed" with the class
// of the error code as "errorCode". Never fails.
void track_first_open(Application& app, const base::Result<types::EditorSession>& opened);

}  // namespace wendle::app
