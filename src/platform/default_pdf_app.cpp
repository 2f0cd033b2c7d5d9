#include "platform/default_pdf_app.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ascii_case.hpp"
#include "platform/find_program_on_path.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::platform {
namespace {

constexpr const char* kPdfContentType = "application/pdf";

struct AppInfoUnref {
  void operator()(GAppInfo* info) const { g_object_unref(info); }
};
using AppInfoHolder = std::unique_ptr<GAppInfo, AppInfoUnref>;

// Waits for the child on a thread of its own, so that it is reaped whenever it ends while nobody
// waits for it here. The error's code is the system's text when no thread can be had (the child
// is then stopped with its handle).
base::Result<> reap_in_background(ChildProcess child) {
  try {
    std::thread([child = std::move(child)]() mutable {
      (void)child.wait_until(ChildProcess::Clock::time_point::max());
    }).detach();
  } catch (const std::system_error& error) {
    return base::fail(error.what());
  }
  return {};
}

}  // namespace

std::string_view default_pdf_status_text(DefaultPdfStatus status) {
  switch (status) {
    case DefaultPdfStatus::is_default:
      return "default";
    case DefaultPdfStatus::other:
      return "other";
    case DefaultPdfStatus::unknown:
      break;
  }
  return "unknown";
}

DefaultPdfStatus query_default_pdf_status() {
  const AppInfoHolder handler(g_app_info_get_default_for_type(kPdfContentType, FALSE));
  if (!handler) return DefaultPdfStatus::unknown;
  const char* id = g_app_info_get_id(handler.get());
  // An application that GIO knows by no desktop file cannot be this program.
  if (id == nullptr) return DefaultPdfStatus::other;
  return base::equals_ignoring_ascii_case(id, kOwnDesktopId) ? DefaultPdfStatus::is_default
                                                             : DefaultPdfStatus::other;
}

base::Result<> open_default_apps_settings() {
  for (const SettingsProgram& candidate : kDefaultAppsSettingsPrograms) {
    auto program = find_program_on_path(candidate.name);
    if (!program) continue;
    SpawnRequest request;
    request.program = std::move(*program);
    if (!candidate.argument.empty()) request.arguments.emplace_back(candidate.argument);
    request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::null;
    auto spawned = spawn_process(request);
    if (!spawned) return base::fail(std::move(spawned.error()));
    return reap_in_background(std::move(spawned->child));
  }
  return base::fail("no settings program on PATH");
}

}  // namespace wendle::platform
