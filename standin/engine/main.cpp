// The stand-in sidecar engine, kelvor_service: a small gRPC server that speaks the start-up
// handshake and the kelvor.sidecar.v2 protocol as far as the shell needs it.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"
#include "platform/system_font_folders.hpp"
#include "standin/engine/command_line.hpp"
#include "standin/engine/fonts/chinese_font_import.hpp"
#include "standin/engine/serve.hpp"

namespace {

// The result is dropped, so a failed write to stderr changes no exit code.
void say(std::string_view text) {
  (void)wendle::platform::write_all(STDERR_FILENO, "stand-in engine: " + std::string(text) + "\n");
}

// Gives the process exit code: 2 when the target folder is not configured, 1 when the cache cannot
// be written, 0 on success.
int import_fonts() {
  auto font_dir = wendle::platform::environment_variable("KELVOR_APP_FONT_DIR");
  // An empty value counts as unset. The optional is tested first, since it must hold a value
  // before it is dereferenced.
  if (!font_dir || font_dir->empty()) {
    say("KELVOR_APP_FONT_DIR is not set");
    return 2;
  }
  auto folders =
      wendle::platform::system_font_folders(wendle::platform::UserFolders::from_environment());
  auto written = wendle::standin::write_chinese_font_cache(
      *font_dir, wendle::standin::find_chinese_fonts(folders));
  if (!written) {
    say(written.error().code);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The views point into argv, which lives until the process ends.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  auto command = wendle::standin::parse_command_line(arguments);
  if (!command) {
    say(command.error().code);
    return 2;
  }
  if (std::holds_alternative<wendle::standin::ImportFontsCommand>(*command)) return import_fonts();
  // std::get throws for any alternative but ServeCommand, so a new command needs its own branch
  // above.
  return wendle::standin::serve(std::get<wendle::standin::ServeCommand>(*command));
}
