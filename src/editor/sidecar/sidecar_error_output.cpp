/*
 * Cuts the incoming bytes into lines and passes each through one step that checks, redacts, echoes
 * and keeps it. Bytes without a line end wait in `pending_` for the next feed. Invalid UTF-8 stops
 * the object for good, and later bytes are ignored.
 */
#include "editor/sidecar/sidecar_error_output.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "editor/sidecar/sidecar_secret.hpp"
#include "editor/sidecar/unicode_text.hpp"
#include "platform/environment_variable.hpp"

namespace wendle::editor::sidecar {

bool agent_trace_enabled() { return platform::environment_variable("PDF_AGENT_TRACE") == "1"; }

SidecarErrorOutput::SidecarErrorOutput(std::string secret, std::function<bool()> trace_enabled,
                                       DiagnosticSink echo)
    : secret_(std::move(secret)),
      trace_enabled_(std::move(trace_enabled)),
      echo_(std::move(echo)) {}

bool SidecarErrorOutput::feed(std::string_view bytes) {
  if (stopped_) return false;
  pending_.append(bytes);
  std::size_t start = 0;
  while (true) {
    std::size_t end = pending_.find('\n', start);
    if (end == std::string::npos) break;
    std::string_view line(pending_.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!take(line, true)) return false;
    start = end + 1;
  }
  // Erased once after the loop, since each line is a view into this buffer.
  pending_.erase(0, start);
  if (pending_.size() > kLineSegmentLimit) {
    // The secret may straddle the cut: what is here is redacted now, and as many bytes as could
    // begin a secret stay behind, to be seen whole with the bytes that follow them.
    pending_ = redact_secret(std::move(pending_), secret_);
    // With a secret of 32 bytes the last 31 stay, the most that can be an unfinished secret.
    const std::size_t held_back = secret_.empty() ? 0 : secret_.size() - 1;
    // The cut must also fall between characters, because `take` would stop the stream over half of
    // one.
    std::size_t cut = complete_prefix_length(std::string_view(pending_).substr(
        0, pending_.size() - std::min(held_back, pending_.size())));
    if (cut > 0 && pending_[cut - 1] == '\r') --cut;  // may be the first half of a line end
    if (!take(std::string_view(pending_).substr(0, cut), false)) return false;
    pending_.erase(0, cut);
  }
  return true;
}

void SidecarErrorOutput::finish() {
  if (stopped_) return;
  // When a long line's segments used up all its bytes, an empty segment still adds the missing
  // line end.
  if (!pending_.empty() || mid_line_) (void)take(pending_, true);
  pending_.clear();
}

bool SidecarErrorOutput::take(std::string_view segment, bool line_ends) {
  if (!base::is_valid_utf8(segment)) {
    stopped_ = true;
    pending_.clear();
    return false;
  }
  std::string text = redact_secret(std::string(segment), secret_);
  // Decided on a line's first segment and kept for the others, which lack the prefix.
  if (!mid_line_) echo_line_ = trace_enabled_ && trace_enabled_() && text.starts_with(kTracePrefix);
  if (line_ends) text.push_back('\n');
  if (echo_line_ && echo_) echo_(text);
  tail_.append(text);
  mid_line_ = !line_ends;
  // A tail of 8,200 bytes loses its first 8, and a few more if that falls inside a character.
  if (tail_.size() > kTailLimit) {
    tail_.erase(0, next_character_boundary(tail_, tail_.size() - kTailLimit));
  }
  return true;
}

}  // namespace wendle::editor::sidecar
