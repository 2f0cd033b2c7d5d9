// What the shell does with a sidecar's standard error, fed with the bytes as they arrive: each line
// is checked as UTF-8, agent trace lines are echoed when tracing is on, and the last 8192 bytes are
// kept as the tail that a failed start reports.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "editor/sidecar/diagnostic_sink.hpp"

namespace wendle::editor::sidecar {

class SidecarErrorOutput {
 public:
  static constexpr std::size_t kTailLimit = 8192;
  // A line longer than this is handled in segments of at most this size, so that a sidecar writing
  // without line ends cannot make the shell hold more than this much of one line.
  static constexpr std::size_t kLineSegmentLimit = 65536;
  static constexpr std::string_view kTracePrefix = "[agent-trace] ";

  // `trace_enabled` is asked at the start of every line; echoed lines go to `echo`. The secret is
  // redacted from every line before it is echoed or kept, also where a long line is cut.
  SidecarErrorOutput(std::string secret, std::function<bool()> trace_enabled, DiagnosticSink echo);

  // False once a line was not valid UTF-8: nothing more is taken after it.
  bool feed(std::string_view bytes);
  // The end of the stream: a last line without a line end is taken as a line.
  void finish();

  // The kept tail: the last lines, each followed by "\n", at most kTailLimit bytes, starting on a
  // character boundary.
  const std::string& tail() const { return tail_; }

 private:
  bool take(std::string_view segment, bool line_ends);

  std::string secret_;
  std::function<bool()> trace_enabled_;
  DiagnosticSink echo_;
  std::string pending_;
  std::string tail_;
  bool mid_line_ = false;
  bool echo_line_ = false;
  bool stopped_ = false;
};

// Whether agent trace lines are echoed: `PDF_AGENT_TRACE` is exactly "1", read at every call.
[[nodiscard]] bool agent_trace_enabled();

}  // namespace wendle::editor::sidecar
