#include "app/shell/link_openers.hpp"

#include <string>

#include "app/app_errors.hpp"
#include "base/ascii_case.hpp"
#include "platform/find_program_on_path.hpp"
#include "platform/run_to_end.hpp"

namespace wendle::app {
namespace {

// Runs the opener for a web link; `failure_code` when the link is refused, the opener is missing
// or cannot run, or it ends with a status other than 0.
base::Result<> open_link(std::string_view link, std::string_view failure_code) {
  if (!is_web_link(link)) return base::fail(failure_code);
  auto opener = platform::find_program_on_path(kLinkOpenerProgram);
  if (!opener) return base::fail(failure_code, "no opener on PATH");
  auto ended = platform::run_to_end(*opener, {std::string(link)});
  if (!ended) return base::fail(failure_code, std::move(ended.error().code));
  if (!ended->exited_normally() || ended->exit_code() != 0) return base::fail(failure_code);
  return {};
}

}  // namespace

bool is_web_link(std::string_view link) {
  // A NUL would cut the argument short; no other control character belongs in a link either.
  for (char c : link) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (base::starts_with_ignoring_ascii_case(link, scheme) && link.size() > scheme.size())
      return true;
  }
  return false;
}

base::Result<> open_with_explorer(std::string_view link) {
  return open_link(link, kAgentLinkFailed);
}

base::Result<> open_update_download_url(std::string_view url) {
  return open_link(url, kUpdateOpenFailed);
}

}  // namespace wendle::app
