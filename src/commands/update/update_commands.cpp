#include "commands/update/update_commands.hpp"

#include "app/app_version.hpp"
#include "app/shell/link_openers.hpp"
#include "app/states/api_base_url.hpp"
#include "app/states/update_state.hpp"
#include "services/update/update_check.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;

JsonResult update_check(Application&, UpdateState& state) {
  auto result = services::update::run_update_check(state.download_link,
                                                   {.api_base_url = api_base_url_from_environment(),
                                                    .current_version = std::string(app_version())});
  if (!result) return base::fail(std::move(result.error()));
  return JsonText{types::encode_update_check_result(*result)};
}

JsonResult update_open_download(Application&, UpdateState& state) {
  // The command is already a pool job that may block, so the opener runs and is waited for here.
  auto opened = services::update::open_download_link(state.download_link, open_update_download_url);
  if (!opened) return base::fail(std::move(opened.error()));
  return json_null();
}

}  // namespace wendle::commands
