/*
 * Drives the import of system fonts through a child process, using either the built engine or a
 * small shell script put in its place. start_system_font_import hands the work to the background,
 * so tests wait for an event or a file, while import_system_cjk_fonts has finished when it returns
 * and can be checked at once. Results are read from the data folder, where the marker and the
 * scripts' trace files appear, and from the events recorded by the port. Resetting `app` stands
 * for the end of the program.
 */
#include "app/sidecar/system_font_import.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/application.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeShellPort;
using testing::ScopedEnvironmentVariable;

// No wait before the import and a short poll, so that the tests do not sit through the program's
// own delay.
constexpr FontImportTiming kNoDelay{.start_delay = 0ms, .poll_interval = 10ms};

// A sidecar executable that only leaves a trace that it ran, beside the font folder.
constexpr std::string_view kTracingSidecar = "touch \"$KELVOR_APP_FONT_DIR/../ran\"\n";

// Public, so that the table of cases below can arrange it.
class SystemFontImport : public ::testing::Test {
 public:
  SystemFontImport() { port.data_dir = data(); }

  void TearDown() override {
    app.reset();
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  fs::path data() const { return dir.path() / "data"; }
  fs::path fonts() const { return data() / "fonts"; }
  fs::path marker() const { return fonts() / kSystemChineseFontsMarker; }

  // Puts a script in place of the sidecar executable.
  void use_sidecar_script(std::string_view body) {
    // optional::emplace destroys the old override before it builds the new one, so two overrides
    // of the same variable never overlap.
    binary.emplace("KELVOR_SERVICE_BINARY",
                   testing::write_script(dir.path() / "bin" / "kelvor_service", body));
  }

  std::size_t library_events() {
    auto events = port.events();
    // An event counts only with the right name and a null payload, so comparing this with the
    // total number of events also catches stray ones.
    return static_cast<std::size_t>(std::ranges::count_if(events, [](const auto& event) {
      return event.name == kEditorFontLibraryChanged && event.payload.is_null();
    }));
  }

  wendle::test::TempDir dir;
  FakeShellPort port;
  // Optional so that a test can replace the executable midway. It is declared before `app`, so the
  // variable is still set while the application ends.
  std::optional<ScopedEnvironmentVariable> binary{std::in_place, "KELVOR_SERVICE_BINARY",
                                                  wendle::build_paths::kelvor_service()};
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(SystemFontImport, TheEngineLeavesTheMarkerOnceAndTheLibraryIsAnnounced) {
  start_system_font_import(*app, kNoDelay);
  ASSERT_TRUE(port.wait_for_events(1));
  EXPECT_TRUE(fs::is_regular_file(marker()));

  // The next start of the program finds the marker and runs no import.
  import_system_cjk_fonts(*app, kNoDelay);
  // Ending the application first lets background work finish, so a late second event would be
  // counted below.
  app.reset();
  EXPECT_EQ(port.events().size(), 1u);
  EXPECT_EQ(library_events(), 1u);
}

TEST_F(SystemFontImport, TheChildRunsInImportModeQuietlyAtLowerPriorityInItsOwnFolder) {
  // The stream targets are read before the braces, because inside them descriptor 1 already points
  // at `seen`. `$$` remains the pid of the main shell within `$(...)`, so the links describe the
  // script's own streams and not the pipe of the substitution. The `|` after the arguments makes
  // an extra trailing one visible.
  use_sidecar_script(
      R"sh(in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)
{
  printf 'args=%s|\n' "$*"
  printf 'fonts=%s\n' "$KELVOR_APP_FONT_DIR"
  printf 'cwd=%s\n' "$(pwd -P)"
  printf 'nice=%s\n' "$(nice)"
  printf 'streams=%s %s %s\n' "$in" "$out" "$err"
} > "$KELVOR_APP_FONT_DIR/../seen"
exit 3
)sh");
  errno = 0;
  const int own_nice = ::getpriority(PRIO_PROCESS, 0);

  import_system_cjk_fonts(*app, kNoDelay);

  // Niceness stops at 19: a test run at 0 expects 10, one at 12 expects 19 and not 22. The folder
  // is made canonical because `pwd -P` prints the path with symbolic links resolved.
  const std::string expected =
      "args=--import-system-chinese-fonts|\n"
      "fonts=" +
      fonts().string() +
      "\n"
      "cwd=" +
      fs::canonical(dir.path() / "bin").string() +
      "\n"
      "nice=" +
      std::to_string(std::min(own_nice + 10, 19)) +
      "\n"
      "streams=/dev/null /dev/null /dev/null\n";
  EXPECT_EQ(testing::read_file(data() / "seen"), expected);
  // A failed import is announced all the same: the front end only reads the list again.
  EXPECT_EQ(library_events(), 1u);
  EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(SystemFontImport, EndsQuietlyWhenItHasNothingToRunOrNoWhereToPutIt) {
  struct Case {
    const char* what;
    std::function<void(SystemFontImport&)> arrange;
  };
  const Case cases[] = {
      {"the import was done before",
       [](SystemFontImport& t) {
         fs::create_directories(t.fonts());
         std::ofstream(t.marker()) << "{}";
       }},
      {"no data folder", [](SystemFontImport& t) { t.port.data_dir.reset(); }},
      {"the font folder cannot be made",
       [](SystemFontImport& t) {
         // A regular file takes the place of the data folder, so no `fonts` directory can be
         // created beneath it.
         fs::create_directories(t.data());
         std::ofstream(t.data() / "file") << "x";
         t.port.data_dir = t.data() / "file";
       }},
      {"no sidecar executable",
       [](SystemFontImport& t) {
         t.binary.reset();
         t.binary.emplace("KELVOR_SERVICE_BINARY", (t.dir.path() / "missing").string());
       }},
      {"the executable cannot be started",
       [](SystemFontImport& t) {
         t.use_sidecar_script(kTracingSidecar);
         // Without an execute bit the file exists but cannot be run, which sets this case apart
         // from the missing executable above.
         fs::permissions(t.dir.path() / "bin" / "kelvor_service",
                         fs::perms::owner_read | fs::perms::owner_write);
       }},
  };
  for (const auto& c : cases) {
    // Each round first restores a working set-up, then lets the case break one part of it. Without
    // this, the marker of the first case or the data folder dropped by the second would carry over
    // and hide what later cases test.
    fs::remove_all(data());
    port.data_dir = data();
    use_sidecar_script(kTracingSidecar);
    c.arrange(*this);

    import_system_cjk_fonts(*app, kNoDelay);
    EXPECT_FALSE(fs::exists(data() / "ran")) << c.what;
    EXPECT_EQ(port.events().size(), 0u) << c.what;
  }
}

TEST_F(SystemFontImport, AProgramThatEndsDuringTheDelayStartsNoChildAndEndsAtOnce) {
  use_sidecar_script(kTracingSidecar);
  start_system_font_import(*app);  // the program's own delay

  const auto start = std::chrono::steady_clock::now();
  app.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(fs::exists(data() / "ran"));
  EXPECT_TRUE(port.events().empty());
}

TEST_F(SystemFontImport, AProgramThatEndsWhileTheChildRunsKillsItWithoutAnnouncing) {
  // `started` is touched before the sleep, so waiting for it proves that the child is running.
  // `exec` replaces the shell with sleep under the same pid; otherwise killing the shell would
  // leave the sleep behind as an orphan.
  use_sidecar_script("touch \"$KELVOR_APP_FONT_DIR/../started\"\nexec sleep 30\n");
  start_system_font_import(*app, kNoDelay);
  ASSERT_TRUE(testing::wait_for_file(data() / "started"));

  const auto start = std::chrono::steady_clock::now();
  app.reset();
  // Far below the 30 seconds of the sleep, so the child must have been killed and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(port.events().empty());
  EXPECT_TRUE(wendle::test::child_pids().empty());  // killed and reaped before the end
}

}  // namespace
}  // namespace wendle::app
