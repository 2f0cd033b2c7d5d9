/*
 * Adapts the document-open queue's functions to command results: the inbox is encoded as JSON
 * text, the two calls without a value answer JSON null through null_or_error, and an error text
 * from the queue is passed on unchanged.
 */
#include "app/document_open_commands.hpp"

#include "app/application.hpp"
#include "app/document_open_state.hpp"

namespace wendle::app {
namespace {

JsonResult null_or_error(const std::expected<void, std::string>& done) {
  if (!done) return std::unexpected(done.error());
  return json_null();
}

}  // namespace

JsonResult document_open_inbox(Application& /*app*/, DocumentOpenState& state) {
  auto inbox = list_document_open_inbox(state);
  if (!inbox) return std::unexpected(inbox.error());
  return JsonText{base::encode_to_text(*inbox)};
}

JsonResult document_open_ack(Application& /*app*/, DocumentOpenState& state, std::string id, std::uint64_t delivery) {
  return null_or_error(acknowledge_document_open(state, id, delivery));
}

// Only this command uses `app`: release_document_open takes the shell as well as the queue's
// state.
JsonResult document_open_release(Application& app, DocumentOpenState& state, std::string id, std::uint64_t delivery) {
  return null_or_error(release_document_open(app.shell(), state, id, delivery));
}

}  // namespace wendle::app
