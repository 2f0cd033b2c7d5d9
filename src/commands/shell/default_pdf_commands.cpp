#include "commands/shell/default_pdf_commands.hpp"

#include <string>

#include "platform/default_pdf_app.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;

JsonResult default_pdf_status(Application& /*app*/) {
  const auto status = platform::query_default_pdf_status();
  return JsonText{"\"" + std::string(platform::default_pdf_status_text(status)) + "\""};
}

JsonResult default_pdf_settings(Application& /*app*/) {
  auto opened = platform::open_default_apps_settings();
  if (!opened) return base::fail(kDefaultSettingsFailed, std::move(opened.error().code));
  return json_null();
}

}  // namespace wendle::commands
