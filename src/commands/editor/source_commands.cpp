/*
 * Turns requests about a page's text sources into sidecar calls and returns the answers in typed
 * form. Reads go through get_typed, which takes a path already built and checked by the source
 * path builders; posts go through post_typed, which builds the session route and carries a JSON
 * body. Both end in typed_reply, so a reply that does not read as its record becomes an error
 * instead of reaching the caller. Nothing is kept between calls here: preparing and committing a
 * deletion are linked by the confirmation id the caller hands back.
 */
#include "commands/editor/source_commands.hpp"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json_value.hpp"
#include "commands/editor/source_paths.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/editor_source_detail.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/reply_errors.hpp"
#include "types/source_delete_commit.hpp"
#include "types/source_delete_preparation.hpp"
#include "types/unknown_unicode_inspection.hpp"

namespace wendle::commands {
namespace {

// The reply read as its record and written back as the command's result.
template <class Record>
JsonResult typed_reply(editor::router::RouteAnswer answer, editor::router::ReplyReader<Record> read,
                       std::string_view response_invalid) {
  // The answer may already be a failure; it goes into record_reply as it is, so that failures and
  // unreadable replies leave by the one check below.
  auto record = record_reply(std::move(answer), read, response_invalid);
  if (!record) return base::fail(std::move(record.error()));
  return record_json(*record);
}

// Takes the path as a Result so that a command can pass the path builder's outcome straight in. A
// refused path ends here with the builder's own error, and no request is sent.
template <class Record>
JsonResult get_typed(const SidecarAccess& sidecar, base::Result<std::string> path,
                     editor::router::ReplyReader<Record> parse, std::string_view response_invalid) {
  if (!path) return base::fail(std::move(path.error()));
  return typed_reply(
      route_to_sidecar(sidecar,
                       RouteCall{.method = "GET", .path = *path, .deadline = kGetDeadline}),
      parse, response_invalid);
}

// Posts `body` to the session route made of the `rest` segments. An error from building the route
// is passed on unchanged, so a command that wants its own code for a bad session id has to check
// the id beforehand, as the delete commit does.
template <class Record>
JsonResult post_typed(const SidecarAccess& sidecar, std::string_view session_id,
                      std::initializer_list<std::string_view> rest, const base::JsonValue& body,
                      editor::router::ReplyReader<Record> parse,
                      std::string_view response_invalid) {
  auto path = editor::router::session_route_path(session_id, rest);
  if (!path) return base::fail(std::move(path.error()));
  // RouteCall holds a pointer to `body`, which belongs to the caller and must live until the reply
  // has been read; the call is finished within this one expression.
  return typed_reply(
      route_to_sidecar(
          sidecar,
          RouteCall{.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      parse, response_invalid);
}

// A POST about one source of a page; its ids are held to the forms a source read accepts.
template <class Record>
JsonResult post_about_source(const SidecarAccess& sidecar, std::string_view session_id,
                             std::uint64_t page, std::string_view source_id,
                             std::string_view revision,
                             std::initializer_list<std::string_view> rest,
                             editor::router::ReplyReader<Record> parse,
                             std::string_view response_invalid) {
  // The path is built for its checks alone and then dropped: the request goes to the `rest` route,
  // with page, source and revision in the body. Offset 0 is just a filler. A malformed id
  // therefore fails with "source_inventory_query_invalid", also when a deletion is being prepared.
  auto checked = source_detail_path(session_id, page, source_id, revision, 0);
  if (!checked) return base::fail(std::move(checked.error()));
  const base::JsonValue body{{"page", page}, {"sourceId", source_id}, {"revision", revision}};
  return post_typed(sidecar, session_id, rest, body, parse, response_invalid);
}

}  // namespace

JsonResult editor_sources(Application& app, EditorSidecarState& state, std::string session_id,
                          std::uint64_t page, std::uint64_t offset,
                          std::optional<std::string> revision) {
  // The optional revision is handed on as a view of this function's own parameter, and the path
  // comes back as a separate string.
  return get_typed(borrow_sidecar(app, state),
                   source_inventory_path(session_id, page, offset, revision),
                   &types::parse_editor_source_inventory, types::kSourceInventoryResponseInvalid);
}

JsonResult editor_source_detail(Application& app, EditorSidecarState& state, std::string session_id,
                                std::uint64_t page, std::string source_id, std::string revision,
                                std::uint64_t offset) {
  // Unlike the list, a source is read with a required revision, at offset 0 too.
  return get_typed(borrow_sidecar(app, state),
                   source_detail_path(session_id, page, source_id, revision, offset),
                   &types::parse_editor_source_detail, kSourceDetailResponseInvalid);
}

JsonResult editor_source_delete_prepare(Application& app, EditorSidecarState& state,
                                        std::string session_id, std::uint64_t page,
                                        std::string source_id, std::string revision) {
  // First step of the deletion: it names the source by page, id and revision. The commit repeats
  // none of these and sends a confirmation id instead.
  return post_about_source(borrow_sidecar(app, state), session_id, page, source_id, revision,
                           {"sources", "delete", "prepare"},
                           &types::parse_source_delete_preparation,
                           types::kSourceDeleteResponseInvalid);
}

JsonResult editor_source_delete_commit(Application& app, EditorSidecarState& state,
                                       std::string session_id, std::string confirmation_id,
                                       bool confirmed) {
  // Checked ahead of post_typed so that a bad session id is reported under the delete request's
  // own code rather than the route builder's.
  if (auto checked = check_route_id(session_id, kSourceDeleteRequestInvalid); !checked) {
    return base::fail(std::move(checked.error()));
  }
  // `confirmed` is sent as given: a false value is not stopped here but goes to the sidecar like a
  // true one. The confirmation id travels in the body, so it is not held to the rules for path
  // segments.
  const base::JsonValue body{{"confirmationId", confirmation_id}, {"confirmed", confirmed}};
  return post_typed(borrow_sidecar(app, state), session_id, {"sources", "delete", "commit"}, body,
                    &types::parse_source_delete_commit, types::kSourceDeleteResponseInvalid);
}

JsonResult editor_unknown_unicode_inspect(Application& app, EditorSidecarState& state,
                                          std::string session_id, std::uint64_t page,
                                          std::string source_id, std::string revision) {
  // Sends the same three body members as the delete preparation; the route and the record expected
  // back are what differ.
  return post_about_source(borrow_sidecar(app, state), session_id, page, source_id, revision,
                           {"sources", "unicode", "inspect"},
                           &types::parse_unknown_unicode_inspection,
                           types::kUnknownUnicodeResponseInvalid);
}

}  // namespace wendle::commands
