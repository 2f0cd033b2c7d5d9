/*
 * Keeps stamp templates and a list of recently used ids in memory and changes them by named
 * actions. Each request enters through run, which takes the mutex, carries out one action and
 * answers with a copy of the whole state. Saving over a template, removing one and marking one as
 * recent all find it through the same lookup, which also checks the expected version. A refused
 * action returns before anything is changed.
 */
#include "standin/engine/annotations/stamp_library.hpp"

#include <algorithm>

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

DetailedRefusal incomplete_stamp_request(const std::string& request_id, std::string field) {
  return detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, "the stamp request is incomplete",
                          "editor_request_invalid", request_id, std::move(field));
}

}  // namespace

std::expected<v2::DtoStampLibrary, DetailedRefusal> StampLibrary::run(
    const v2::DtoStampLibraryRequest& command, const std::string& request_id) {
  // Held until the reply is built, so the state returned is the one this action left, with no
  // other session's change in between. The private methods take no lock of their own.
  std::lock_guard lock(mutex_);
  const std::string& action = command.action();
  if (action == "save") {
    if (auto saved = save(command, request_id); !saved) return std::unexpected(saved.error());
  } else if (action == "remove") {
    auto found = named(command, request_id);
    if (!found) return std::unexpected(found.error());
    // The id is copied first because erasing the template ends the life of the string it would
    // refer to; it is still needed to drop the template from the recent list.
    const std::string id = (*found)->id();
    templates_.erase(*found);
    std::erase(recent_, id);
  } else if (action == "recent") {
    auto found = named(command, request_id);
    if (!found) return std::unexpected(found.error());
    mark_recent((*found)->id());
  } else if (action != "list") {
    return std::unexpected(incomplete_stamp_request(request_id, "command.action"));
  }
  return state();
}

std::expected<void, DetailedRefusal> StampLibrary::save(const v2::DtoStampLibraryRequest& command,
                                                        const std::string& request_id) {
  // The name is checked before the template is looked up, so a request that lacks a name and also
  // has an unknown id is refused for the name.
  if (!command.has_name() || command.name().empty()) {
    return std::unexpected(incomplete_stamp_request(request_id, "command.name"));
  }
  if (command.has_template_id()) {
    auto found = named(command, request_id);
    if (!found) return std::unexpected(found.error());
    Template& kept = **found;
    // Versions are kept as decimal text, so adding one goes through a number: "9" becomes "10".
    // The conversion relies on versions being set only here and to "1" below. The id and the place
    // in the list stay as they are.
    kept.set_version(std::to_string(std::stoull(kept.version()) + 1));
    kept.set_name(command.name());
    *kept.mutable_style() = command.style();
    return {};
  }
  Template& made = templates_.emplace_back();
  // The counter only goes up, so after "stamp-3" is removed the next new template is "stamp-4" and
  // an old id never comes to mean another template.
  made.set_id("stamp-" + std::to_string(next_number_++));
  made.set_version("1");
  made.set_name(command.name());
  made.set_builtin(false);
  *made.mutable_style() = command.style();
  return {};
}

std::expected<std::vector<StampLibrary::Template>::iterator, DetailedRefusal> StampLibrary::named(
    const v2::DtoStampLibraryRequest& command, const std::string& request_id) {
  if (!command.has_template_id()) {
    return std::unexpected(incomplete_stamp_request(request_id, "command.template_id"));
  }
  auto found = std::ranges::find(templates_, command.template_id(), &Template::id);
  if (found == templates_.end()) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such stamp template",
                                            "editor_resource_not_found", request_id,
                                            "command.template_id"));
  }
  // Versions are compared as text, and only when the request gives one. If it expects "2" and the
  // template is at "3", the refusal carries both values.
  if (command.has_expected_version() && command.expected_version() != found->version()) {
    auto refused =
        detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION, "the stamp template has changed",
                         "editor_revision_conflict", request_id, "command.expected_version");
    refused.detail.set_expected_revision(command.expected_version());
    refused.detail.set_actual_revision(found->version());
    return std::unexpected(std::move(refused));
  }
  // The iterator holds only until templates_ next grows or shrinks, so callers use it at once,
  // under the same lock.
  return found;
}

// Removing the id before putting it in front keeps each id in the list once: using "b" in a, b, c
// gives b, a, c. The argument may refer into a template, but must not refer into recent_, which is
// changed before it is read.
void StampLibrary::mark_recent(const std::string& id) {
  std::erase(recent_, id);
  recent_.insert(recent_.begin(), id);
}

v2::DtoStampLibrary StampLibrary::state() const {
  v2::DtoStampLibrary library;
  library.set_schema_version("stamp_templates/1");
  auto& items = *library.mutable_items();
  for (const Template& kept : templates_) *items.add_items() = kept;
  auto& recent = *library.mutable_recent();
  for (const std::string& id : recent_) recent.add_items(id);
  return library;
}

}  // namespace wendle::standin
