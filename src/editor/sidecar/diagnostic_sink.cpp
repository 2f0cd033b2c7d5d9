/*
 * Supplies a sink that writes text to standard error and ignores any write failure.
 */
#include "editor/sidecar/diagnostic_sink.hpp"

#include <unistd.h>

#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {

DiagnosticSink standard_error_sink() {
  return [](std::string_view text) { (void)platform::write_all(STDERR_FILENO, text); };
}

}  // namespace wendle::editor::sidecar
