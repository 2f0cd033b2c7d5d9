// The engine's stamp template library: one per engine, shared by every session, held in memory.
// Templates are numbered `stamp-N` across the engine; a save of a new template starts at version
// "1" and a save over an existing one moves its version on by one. The library answers every
// action with its whole state: the templates in the order they were first saved (a template saved
// without a style keeps an empty one), and the ids most recently used first.
#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/protocol/detailed_refusal.hpp"

namespace wendle::standin {

class StampLibrary {
 public:
  // Runs `command`'s action ("list", "save", "remove", "recent"). Refusals (with `request_id`):
  // INVALID_ARGUMENT `editor_request_invalid` for another action, a save without a name,
  // or a remove or recent use without a template id; NOT_FOUND `editor_resource_not_found` for a
  // template id the library does not hold; FAILED_PRECONDITION `editor_revision_conflict` when
  // `expected_version` is given and is not the template's version.
  std::expected<kelvor::sidecar::v2::DtoStampLibrary, DetailedRefusal> run(
      const kelvor::sidecar::v2::DtoStampLibraryRequest& command, const std::string& request_id);

 private:
  using Template = kelvor::sidecar::v2::DtoStampTemplate;

  std::expected<void, DetailedRefusal> save(
      const kelvor::sidecar::v2::DtoStampLibraryRequest& command, const std::string& request_id);
  // The template `command` names, checked against its expected version; the mutex is held.
  std::expected<std::vector<Template>::iterator, DetailedRefusal> named(
      const kelvor::sidecar::v2::DtoStampLibraryRequest& command, const std::string& request_id);
  void mark_recent(const std::string& id);
  kelvor::sidecar::v2::DtoStampLibrary state() const;

  std::mutex mutex_;
  std::vector<Template> templates_;
  std::vector<std::string> recent_;
  unsigned long long next_number_ = 1;
};

}  // namespace wendle::standin
