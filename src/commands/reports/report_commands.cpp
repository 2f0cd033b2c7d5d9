/*
 * Stores, reads back and submits problem reports, each through a report service working in the
 * application's data folder. Every command turns the service's error into its own failure and
 * encodes a success as JSON. Remembering and submitting are separate: submission takes the report
 * from its own input, not from the remembered one.
 */
#include "commands/reports/report_commands.hpp"

#include "app/account/account_gate.hpp"
#include "app/app_version.hpp"
#include "app/application.hpp"
#include "app/states/api_base_url.hpp"
#include "services/reports/last_save_problem.hpp"
#include "services/reports/report_submission.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;

JsonResult report_last(Application& app) {
  auto last = services::reports::report_last(app.shell().app_data_dir());
  if (!last) return base::fail(std::move(last.error()));
  // Two layers are unwrapped: a failed read was returned above, while a read that found no
  // remembered problem is a success and answers null.
  if (!*last) return json_null();
  return JsonText{types::encode_report_input(**last)};
}

JsonResult report_remember(Application& app, types::ReportInput input) {
  auto remembered = services::reports::remember_save_problem(app.shell().app_data_dir(), input);
  if (!remembered) return base::fail(std::move(remembered.error()));
  return json_null();
}

JsonResult report_submit(Application& app, AuthState& auth, types::ReportInput input) {
  // The token is read only when submit_report calls this. It captures by reference, which holds
  // because the call ends within this frame.
  auto read_token = [&] {
    return services::account::read_auth_token(auth_token_storage(app, auth));
  };
  auto result = services::reports::submit_report({.app_data_dir = app.shell().app_data_dir(),
                                                  .api_base_url = api_base_url_from_environment(),
                                                  .app_version = std::string(app_version()),
                                                  .read_token = read_token},
                                                 input);
  if (!result) return base::fail(std::move(result.error()));
  return JsonText{types::encode_report_result(*result)};
}

}  // namespace wendle::commands
