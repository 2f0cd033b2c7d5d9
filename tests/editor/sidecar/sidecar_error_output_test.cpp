/*
 * Feeds a sidecar's standard error in chunks to SidecarErrorOutput and checks its two results: the
 * lines echoed to a diagnostic sink while tracing is on, and the bounded tail kept for later.
 * Chunks need not match lines, so the cuts are chosen to hit the rules on line ends, UTF-8, length
 * and redaction. Echoes records what the sink gets; the sink holds a pointer to it, so it has to
 * outlive the output that uses it. A call to finish() closes a last line that has no end.
 */
#include "editor/sidecar/sidecar_error_output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "base/utf8.hpp"

namespace wendle::editor::sidecar {
namespace {

struct Echoes {
  std::vector<std::string> lines;
  DiagnosticSink sink() {
    return [this](std::string_view text) { lines.emplace_back(text); };
  }
};

SidecarErrorOutput output_with(Echoes& echoes, bool tracing, std::string secret = "") {
  return SidecarErrorOutput(
      std::move(secret), [tracing] { return tracing; }, echoes.sink());
}

TEST(SidecarErrorOutput, KeepsLinesWithUnixLineEndsWhateverTheSidecarWrote) {
  Echoes echoes;
  auto output = output_with(echoes, false);
  EXPECT_TRUE(output.feed("first\r\nsec"));
  EXPECT_TRUE(output.feed("ond\nthird without end"));
  output.finish();
  EXPECT_EQ(output.tail(), "first\nsecond\nthird without end\n");
  EXPECT_TRUE(echoes.lines.empty());
}

TEST(SidecarErrorOutput, EchoesOnlyTraceLinesWithTheMarkAndItsBlankWhileTracingIsOn) {
  Echoes on;
  auto traced = output_with(on, true);
  // Of the five lines the first and the last qualify: the second and third lack the blank after
  // the mark, and the fourth has the mark inside the line. The last shows that mark and blank are
  // enough without further text.
  traced.feed(
      "[agent-trace] step 1\n[agent-trace]step 2\n[agent-trace]\nplain [agent-trace] "
      "x\n[agent-trace] \n");
  EXPECT_EQ(on.lines, (std::vector<std::string>{"[agent-trace] step 1\n", "[agent-trace] \n"}));

  Echoes off;
  auto quiet = output_with(off, false);
  quiet.feed("[agent-trace] step 1\n");
  EXPECT_TRUE(off.lines.empty());
}

TEST(SidecarErrorOutput, TracingIsAskedAfreshForEveryLine) {
  Echoes echoes;
  bool tracing = false;
  SidecarErrorOutput output(
      "", [&] { return tracing; }, echoes.sink());
  output.feed("[agent-trace] a\n");
  tracing = true;
  output.feed("[agent-trace] b\n");
  EXPECT_EQ(echoes.lines, (std::vector<std::string>{"[agent-trace] b\n"}));
}

TEST(SidecarErrorOutput, TailOfAFloodIsTheLast8192BytesStartingOnACharacterBoundary) {
  Echoes echoes;
  auto output = output_with(echoes, false);
  std::string line = "汉字 line of three-byte characters 漢字かな\n";
  for (int i = 0; i < 50000; ++i) ASSERT_TRUE(output.feed(line));
  output.feed("last line\n");
  output.finish();
  const std::string& tail = output.tail();
  EXPECT_LE(tail.size(), 8192u);
  // A cut inside a three-byte character leaves up to two stray bytes to drop, so the tail may fall
  // a little short of 8192.
  EXPECT_GE(tail.size(), 8192u - 3);
  EXPECT_TRUE(base::is_valid_utf8(tail));
  EXPECT_TRUE(tail.ends_with(line + "last line\n"));
}

TEST(SidecarErrorOutput, ALineWithoutEndIsTakenInSegmentsAndStillEndsAsOneLine) {
  Echoes echoes;
  auto output = output_with(echoes, true);
  std::string huge = "[agent-trace] " + std::string(200000, 'x');
  for (std::size_t at = 0; at < huge.size(); at += 8192) {
    ASSERT_TRUE(output.feed(huge.substr(at, 8192)));
  }
  output.feed("\nnext\n");
  EXPECT_TRUE(output.tail().ends_with(std::string(100, 'x') + "\nnext\n"));
  EXPECT_EQ(output.tail().size(), 8192u);
  // Joined before comparing, since the places of the cuts are not part of the check. Later
  // segments hold only x, so they are echoed because their line began with the mark.
  std::string echoed;
  for (const auto& segment : echoes.lines) echoed += segment;
  EXPECT_EQ(echoed, huge + "\n");
}

TEST(SidecarErrorOutput, StopsAtTheFirstLineThatIsNotUtf8) {
  Echoes echoes;
  auto output = output_with(echoes, false);
  EXPECT_TRUE(output.feed("good\n"));
  // The byte 0xff occurs in no valid UTF-8. The good line behind it in the same chunk is lost too,
  // and later feeds stay refused.
  EXPECT_FALSE(output.feed("bad \xff\nafter\n"));
  EXPECT_FALSE(output.feed("later\n"));
  output.finish();
  EXPECT_EQ(output.tail(), "good\n");
}

TEST(SidecarErrorOutput, RedactsTheSecretFromEchoesAndTail) {
  Echoes echoes;
  std::string secret(64, 'a');
  auto output = output_with(echoes, true, secret);
  output.feed("[agent-trace] token " + secret + " used\n");
  EXPECT_EQ(echoes.lines, (std::vector<std::string>{"[agent-trace] token [secret] used\n"}));
  EXPECT_EQ(output.tail(), "[agent-trace] token [secret] used\n");
}

// A line without an end is handled in segments; a secret that straddles a cut is still seen
// whole, wherever the cut falls in it.
TEST(SidecarErrorOutput, RedactsASecretThatStraddlesTheCutOfALongLine) {
  const std::string secret = std::string(32, 'a') + std::string(32, 'b');
  for (const std::size_t split : {std::size_t{1}, std::size_t{32}, std::size_t{63}}) {
    SCOPED_TRACE(split);
    Echoes echoes;
    auto output = output_with(echoes, true, secret);
    std::string head = "[agent-trace] ";
    head.resize(SidecarErrorOutput::kLineSegmentLimit + 10, 'x');
    // The head alone is 10 bytes over the segment limit, so a cut is due when only the first part
    // of the secret has arrived. Those bytes must be held back, or the rest could no longer be
    // matched.
    ASSERT_TRUE(output.feed(head + secret.substr(0, split)));
    ASSERT_TRUE(output.feed(secret.substr(split) + " end\n"));
    std::string echoed;
    for (const auto& segment : echoes.lines) echoed += segment;
    EXPECT_EQ(echoed, head + "[secret] end\n");
    EXPECT_TRUE(output.tail().ends_with("x[secret] end\n"));
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
