// The command that opens a queued document in the sidecar for the tab that shows it.
#include <string>

#include "app/document_open/open_queued_document.hpp"
#include "base/json_record.hpp"
#include "commands/document_open/document_open_commands.hpp"

namespace wendle::commands {

JsonResult document_open_session(Application& app, std::string id) {
  auto opened = app::open_queued_document(app, id);
  if (!opened) return base::fail(std::move(opened.error()));
  base::JsonValue reply = base::encode_to_value(opened->session);
  if (opened->file) reply["openedFile"] = base::encode_to_value(*opened->file);
  return JsonText{reply.dump()};
}

}  // namespace wendle::commands
