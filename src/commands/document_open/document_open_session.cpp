// The command that opens a queued document in the sidecar for the tab that shows it.
#include <string>

#include "app/document_open/open_queued_document.hpp"
#include "commands/document_open/document_open_commands.hpp"

namespace wendle::commands {

JsonResult document_open_session(Application& app, std::string id) {
  auto session = app::open_queued_document(app, id);
  if (!session) return base::fail(std::move(session.error()));
  return JsonText{base::encode_to_text(*session)};
}

}  // namespace wendle::commands
