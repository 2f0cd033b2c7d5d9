// The fee panel's commands of the metered model service: the offers with the wallet, opening a
// fee budget and reading one back, and buying credit through recharge orders. Each asks the
// maker's metered API as the signed-in account and runs as a task.
#pragma once

#include <string>

#include "commands/command_results.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::app {
struct AuthState;
}  // namespace wendle::app

namespace wendle::commands {

// {"models", "wallet"}. Errors: those of services::paid_model::list_paid_model_options.
JsonResult watermark_paid_options(Application& app, app::AuthState& auth);

// The budget record the service answers. Errors: those of authorize_fee_budget.
JsonResult watermark_paid_authorize(Application& app, app::AuthState& auth,
                                    types::FeeAuthorization request);

// The budget record. Errors: those of read_fee_budget.
JsonResult watermark_paid_status(Application& app, app::AuthState& auth, std::string budget_id);

// The recharge options. Errors: those of recharge_options.
JsonResult watermark_recharge_options(Application& app, app::AuthState& auth);

// The order. Errors: those of prepare_recharge_order.
JsonResult watermark_recharge_prepare(Application& app, app::AuthState& auth,
                                      types::RechargePreparation request);

// The order. Errors: those of check_recharge_order_state.
JsonResult watermark_recharge_check(Application& app, app::AuthState& auth, std::string order_id);

}  // namespace wendle::commands
