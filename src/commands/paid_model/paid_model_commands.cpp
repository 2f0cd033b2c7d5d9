/*
 * Passes each fee panel command to one service function and writes the value it returns as JSON,
 * or passes its error on. Nothing is kept between commands: a budget or an order is found again
 * only by the id the caller sends back.
 */
#include "commands/paid_model/paid_model_commands.hpp"

#include "app/account/account_gate.hpp"
#include "commands/paid_model/json_value_answer.hpp"
#include "services/paid_model/fee_budgets.hpp"
#include "services/paid_model/paid_model_offers.hpp"
#include "services/paid_model/recharge_orders.hpp"

namespace wendle::commands {

namespace paid = services::paid_model;

JsonResult watermark_paid_options(Application& app, app::AuthState& auth) {
  // The token storage is built anew for each command. As a temporary it lives until the whole
  // return expression has been evaluated, so the service may use it during the call but must not
  // keep a reference to it.
  return json_value_answer(paid::list_paid_model_options(app::auth_token_storage(app, auth)));
}

JsonResult watermark_paid_authorize(Application& app, app::AuthState& auth,
                                    types::FeeAuthorization request) {
  return json_value_answer(paid::authorize_fee_budget(app::auth_token_storage(app, auth), request));
}

JsonResult watermark_paid_status(Application& app, app::AuthState& auth, std::string budget_id) {
  return json_value_answer(paid::read_fee_budget(app::auth_token_storage(app, auth), budget_id));
}

JsonResult watermark_recharge_options(Application& app, app::AuthState& auth) {
  return json_value_answer(paid::recharge_options(app::auth_token_storage(app, auth)));
}

JsonResult watermark_recharge_prepare(Application& app, app::AuthState& auth,
                                      types::RechargePreparation request) {
  return json_value_answer(
      paid::prepare_recharge_order(app::auth_token_storage(app, auth), request));
}

JsonResult watermark_recharge_check(Application& app, app::AuthState& auth, std::string order_id) {
  return json_value_answer(
      paid::check_recharge_order_state(app::auth_token_storage(app, auth), order_id));
}

}  // namespace wendle::commands
