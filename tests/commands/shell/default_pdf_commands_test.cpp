// The default PDF application commands against real desktop files read by GIO, and against stand-in
// settings programs found on PATH.
#include "commands/shell/default_pdf_commands.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace default_pdf_commands_test {

namespace fs = std::filesystem;
using testing::ScopedEnvironmentVariable;

class DefaultPdfCommands : public ::testing::Test {
 protected:
  void TearDown() override {
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  std::string call(std::string name) {
    return testing::answer_text(
        testing::call_command(*app, std::move(name), testing::json_payload("{}")).answer);
  }

  testing::FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
  wendle::test::TempDir dir;
};

// A desktop as GIO reads it: the applications installed, and the default handler of PDF
// documents that the user's association file names (none: no such line).
struct Desktop {
  const char* label;
  std::vector<const char*> applications;
  const char* pdf_default;
  const char* answer;
};

void write_application(const fs::path& folder, const char* id) {
  fs::create_directories(folder);
  std::ofstream(folder / id) << "[Desktop Entry]\nType=Application\nName=" << id
                             << "\nExec=/bin/true %f\nMimeType=application/pdf;\n";
}

// Builds the desktop under `root` and points every XDG folder there, so nothing of the machine's
// own desktop is read.
void install_desktop(const Desktop& desktop, const fs::path& root) {
  for (const char* id : desktop.applications) write_application(root / "data/applications", id);
  fs::create_directories(root / "config");
  fs::create_directories(root / "system-data");
  fs::create_directories(root / "system-config");
  if (desktop.pdf_default != nullptr) {
    std::ofstream(root / "config/mimeapps.list")
        << "[Default Applications]\napplication/pdf=" << desktop.pdf_default << "\n";
  }
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "system-data").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root / "system-config").c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
}

const Desktop kDesktops[] = {
    {"ours is the default",
     {"com.velmora.orvane.wendle.desktop", "org.example.Reader.desktop"},
     "com.velmora.orvane.wendle.desktop",
     "\"default\""},
    {"ours differs only in ASCII case",
     {"Com.Velmora.Orvane.WENDLE.desktop"},
     "Com.Velmora.Orvane.WENDLE.desktop",
     "\"default\""},
    {"another application is the default",
     {"com.velmora.orvane.wendle.desktop", "org.example.Reader.desktop"},
     "org.example.Reader.desktop",
     "\"other\""},
    {"no application handles PDF documents", {}, nullptr, "\"unknown\""},
};

// GIO reads the associations once per process, so each desktop is asked about in a process of
// its own: a death test in the style that starts the test program afresh.
TEST_F(DefaultPdfCommands, StatusNamesWhetherOurDesktopFileIsThePdfDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Desktop& desktop : kDesktops) {
    EXPECT_EXIT(
        {
          install_desktop(desktop, dir.path());
          const std::string answer = call("default_pdf_status");
          fs::remove_all(dir.path());  // _exit skips the folder's own clean-up
          std::fprintf(stderr, "answer: %s\n", answer.c_str());
          ::_exit(0);
        },
        ::testing::ExitedWithCode(0), std::string("answer: ") + desktop.answer + "\n")
        << desktop.label;
  }
}

// A settings program that records its name and arguments beside itself, then stays until it is
// stopped: the command must not wait for it.
constexpr std::string_view kLingeringSettings = R"sh(here=${0%/*}
printf '%s|%s|%s\n' "${0##*/}" "$#" "$*" >> "$here/ran"
printf '%s\n' "$$" >> "$here/pids"
exec /bin/sleep 30
)sh";

// The first line of the file once it is complete, waiting up to five seconds for it.
std::string first_line_of(const fs::path& file) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = testing::read_file(file);
    if (auto end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

struct SettingsCase {
  const char* label;
  std::vector<const char*> programs;  // installed in the PATH folder
  const char* ran;                    // the line the started program records
};

const SettingsCase kSettingsCases[] = {
    {"GNOME first",
     {"xfce4-mime-settings", "systemsettings", "gnome-control-center"},
     "gnome-control-center|1|default-apps"},
    {"then KDE",
     {"xfce4-mime-settings", "systemsettings"},
     "systemsettings|1|kcm_componentchooser"},
    {"then Xfce, without arguments", {"xfce4-mime-settings"}, "xfce4-mime-settings|0|"},
};

TEST_F(DefaultPdfCommands, SettingsStartTheFirstKnownProgramOnPathWithoutWaitingForIt) {
  for (const SettingsCase& settings : kSettingsCases) {
    const fs::path bin = dir.path() / settings.label;
    for (const char* program : settings.programs) {
      testing::write_script(bin / program, kLingeringSettings);
    }
    // A relative folder is never searched, even when it holds a settings program.
    ScopedEnvironmentVariable path("PATH", "relative/bin:" + bin.string());

    EXPECT_EQ(call("default_pdf_settings"), "null") << settings.label;
    const std::string pid = first_line_of(bin / "pids");
    ASSERT_FALSE(pid.empty()) << settings.label;
    EXPECT_EQ(testing::read_file(bin / "ran"), std::string(settings.ran) + "\n");
    // Stopped here, the program is reaped by the background wait (TearDown counts children).
    ::kill(std::stoi(pid), SIGTERM);
  }
}

TEST_F(DefaultPdfCommands, SettingsFailWhenNoProgramIsFoundOrTheFirstFoundCannotStart) {
  ScopedEnvironmentVariable path("PATH", (dir.path() / "empty").string());
  EXPECT_EQ(call("default_pdf_settings"), "error:default_settings_failed");

  // The first program found is the one started: one that cannot run is a failure, not a reason
  // to try the next.
  const fs::path bin = dir.path() / "bin";
  std::ofstream(testing::write_script(bin / "gnome-control-center", "")) << "#!/nonexistent/sh\n";
  testing::write_script(bin / "xfce4-mime-settings", kLingeringSettings);
  ScopedEnvironmentVariable broken("PATH", bin.string());
  EXPECT_EQ(call("default_pdf_settings"), "error:default_settings_failed");
  EXPECT_FALSE(fs::exists(bin / "ran"));
}

}  // namespace default_pdf_commands_test
}  // namespace wendle::app
