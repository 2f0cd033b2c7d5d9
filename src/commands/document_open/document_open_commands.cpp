/*
 * Connects the commands of the document-open queue to the application's queue operations and turns
 * their results into JSON answers. The inbox, acknowledge and release bodies work on the queue
 * state they are given and pass an operation's error on unchanged. The pick body gets no state: it
 * asks the shell for files and hands the chosen paths to the queue through the application.
 */
#include "commands/document_open/document_open_commands.hpp"

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "app/document_open/document_open_feeders.hpp"
#include "app/document_open/document_open_state.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;
namespace {

// Takes the result by value so that a failure's error can be moved out; a success has no value to
// report.
JsonResult null_or_error(base::Result<> done) {
  if (!done) return base::fail(std::move(done.error()));
  return json_null();
}

}  // namespace

JsonResult document_open_inbox(Application& /*app*/, DocumentOpenState& state) {
  auto inbox = list_document_open_inbox(state);
  if (!inbox) return base::fail(std::move(inbox.error()));
  return JsonText{base::encode_to_text(*inbox)};
}

JsonResult document_open_ack(Application& /*app*/, DocumentOpenState& state, std::string id,
                             std::uint64_t delivery) {
  return null_or_error(acknowledge_document_open(state, id, delivery));
}

JsonResult document_open_release(Application& app, DocumentOpenState& state, std::string id,
                                 std::uint64_t delivery) {
  return null_or_error(release_document_open(app.shell(), state, id, delivery));
}

JsonResult document_open_pick(Application& app) {
  FileDialogResult picked = app.shell().run_file_dialog({.mode = FileDialogRequest::Mode::open_many,
                                                         .filter_name = "PDF",
                                                         .extensions = {"pdf"},
                                                         .preset_file_name = {}});
  // Only `chosen` leaves the switch, so the paths are queued for no other status.
  switch (picked.status) {
    case FileDialogResult::Status::failed:
      return base::fail(kOpenDialogFailed);
    case FileDialogResult::Status::cancelled:
      return json_null();
    case FileDialogResult::Status::chosen:
      break;
  }
  enqueue_document_paths(app, std::move(picked.paths));
  return json_null();
}

}  // namespace wendle::commands
