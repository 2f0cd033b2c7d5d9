// Where the sidecar manager's few messages go: the fixed texts about failed starts and stops and
// the sidecar's agent trace lines. The program's standard error unless a caller gives another.
#pragma once

#include <functional>
#include <string_view>

namespace wendle::editor::sidecar {

// Called with complete texts (line ends included), from any thread, also after the start that
// received it has returned; it must be thread-safe.
using DiagnosticSink = std::function<void(std::string_view)>;

// Writes each text to file descriptor 2 in one write.
DiagnosticSink standard_error_sink();

}  // namespace wendle::editor::sidecar
