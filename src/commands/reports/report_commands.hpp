// The bodies of the problem-report commands: remembering the last save problem and reading it
// back run on the main thread; the submission blocks on the network and runs as a task.
#pragma once

#include "commands/command_results.hpp"
#include "types/report_records.hpp"

namespace wendle::app {
struct AuthState;
}  // namespace wendle::app

namespace wendle::commands {

// The remembered problem as {"id", "stage", "details"}, or null. Errors: "report_storage_failed".
JsonResult report_last(Application& app);

// Replaces the remembered problem and answers null. Errors: "report_invalid",
// "report_storage_failed".
JsonResult report_remember(Application& app, types::ReportInput input);

// Sends the report to the maker and answers {"id", "attachmentStatus"}; a local copy stays in the
// data folder until the maker confirms it. Errors: those of services::reports::submit_report.
JsonResult report_submit(Application& app, app::AuthState& auth, types::ReportInput input);

}  // namespace wendle::commands
