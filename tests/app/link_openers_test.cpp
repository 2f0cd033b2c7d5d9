#include "app/shell/link_openers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/app/process_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironmentVariable;

// The opener stands in for xdg-open: it writes each argument on a line of its own beside itself and
// ends with the status in the file "status" there (0 without it). Shell built-ins only: PATH holds
// nothing but the test's folders.
constexpr std::string_view kRecordingOpener = R"sh(here=${0%/*}
for argument in "$@"; do printf '%s\n' "$argument"; done >> "$here/opened"
status=0
[ -f "$here/status" ] && read -r status < "$here/status"
exit "$status"
)sh";

class LinkOpeners : public ::testing::Test {
 protected:
  void TearDown() override {
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  // PATH holds, in this order, a relative folder and the empty entry (both skipped even when they
  // hold an opener), then a folder without one, then the recording opener's.
  void use_recording_opener() {
    testing::write_script(dir.path() / "bin" / "xdg-open", kRecordingOpener);
    path.emplace("PATH", "relative/bin::" + (dir.path() / "empty").string() + ":" +
                             (dir.path() / "bin").string());
  }

  std::string opened() { return testing::read_file(dir.path() / "bin" / "opened"); }

  wendle::test::TempDir dir;
  std::optional<ScopedEnvironmentVariable> path;
};

struct Helper {
  const char* code;
  std::function<base::Result<>(std::string_view)> open;
};

std::string code_of(const base::Result<>& opened) { return opened ? "ok" : opened.error().code; }

const Helper kHelpers[] = {
    {"agent_link_failed", [](std::string_view link) { return open_with_explorer(link); }},
    {"UPDATE_OPEN_FAILED", [](std::string_view link) { return open_update_download_url(link); }},
};

TEST_F(LinkOpeners, AWebLinkReachesTheOpenerAsOneUnchangedArgument) {
  use_recording_opener();
  const std::string link = "https://example.com/a b;$(touch pwned)&q='x'|y";
  for (const auto& helper : kHelpers) {
    EXPECT_TRUE(helper.open(link).has_value()) << helper.code;
  }
  EXPECT_EQ(opened(), link + "\n" + link + "\n");
}

TEST_F(LinkOpeners, EachFailsWithItsCodeWhenTheOpenerFailsOrIsMissing) {
  use_recording_opener();
  std::ofstream(dir.path() / "bin" / "status") << "4";
  for (const auto& helper : kHelpers) {
    EXPECT_EQ(code_of(helper.open("http://example.com")), helper.code);
  }
  EXPECT_EQ(opened(), "http://example.com\nhttp://example.com\n");  // it ran, and said no

  path.reset();
  path.emplace("PATH", (dir.path() / "empty").string());
  for (const auto& helper : kHelpers) {
    EXPECT_EQ(code_of(helper.open("http://example.com")), helper.code);
  }
}

TEST_F(LinkOpeners, OnlyWebLinksAreHandedToTheOpener) {
  use_recording_opener();
  const char* refused[] = {"file:///etc/passwd",
                           "--help",
                           "javascript:alert(1)",
                           "mailto:a@b.c",
                           "https://",
                           "ftp://example.com",
                           "https://example.com/\nsecond",
                           " https://example.com"};
  for (const char* link : refused) {
    EXPECT_FALSE(is_web_link(link)) << link;
    for (const auto& helper : kHelpers) {
      EXPECT_EQ(code_of(helper.open(link)), helper.code) << link;
    }
  }
  EXPECT_FALSE(fs::exists(dir.path() / "bin" / "opened"));

  for (const char* link : {"http://x", "HTTPS://Example.com/path?q=1", "hTtP://127.0.0.1:8080/"}) {
    EXPECT_TRUE(is_web_link(link)) << link;
  }
}

}  // namespace
}  // namespace wendle::app
