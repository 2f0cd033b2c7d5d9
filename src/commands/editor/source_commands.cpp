#include "commands/editor/source_commands.hpp"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json_value.hpp"
#include "commands/sidecar_bodies.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/editor_source_detail.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/reply_errors.hpp"
#include "types/source_delete_commit.hpp"
#include "types/source_delete_preparation.hpp"
#include "types/unknown_unicode_inspection.hpp"

namespace wendle::commands {
namespace {

template <class Record>
using Parser = base::JsonResult<Record> (*)(std::string_view);

// The reply read by the record's own parser and written back as the command's result.
template <class Record>
JsonResult typed_reply(editor::router::RouteAnswer answer, Parser<Record> parse,
                       std::string_view response_invalid) {
  if (!answer) return base::fail(std::move(answer.error()));
  const auto* reply = std::get_if<editor::router::JsonReply>(&*answer);
  if (reply == nullptr) return base::fail(response_invalid);
  auto record = parse(reply->text);
  // The reader's message may quote the reply, a ticket included: only the code leaves.
  if (!record) return base::fail(response_invalid);
  return record_json(*record);
}

template <class Record>
JsonResult get_typed(Application& app, base::Result<std::string> path, Parser<Record> parse,
                     std::string_view response_invalid) {
  if (!path) return base::fail(std::move(path.error()));
  return typed_reply(
      route_to_sidecar(app, RouteCall{.method = "GET", .path = *path, .deadline = kGetDeadline}),
      parse, response_invalid);
}

template <class Record>
JsonResult post_typed(Application& app, std::string_view session_id,
                      std::initializer_list<std::string_view> rest, const base::JsonValue& body,
                      Parser<Record> parse, std::string_view response_invalid) {
  auto path = editor::router::session_route_path(session_id, rest);
  if (!path) return base::fail(std::move(path.error()));
  const std::string text = body.dump();
  return typed_reply(
      route_to_sidecar(
          app, RouteCall{.method = "POST", .path = *path, .body = text, .deadline = kPostDeadline}),
      parse, response_invalid);
}

// A POST about one source of a page; its ids are held to the forms a source read accepts.
template <class Record>
JsonResult post_about_source(Application& app, std::string_view session_id, std::uint64_t page,
                             std::string_view source_id, std::string_view revision,
                             std::initializer_list<std::string_view> rest, Parser<Record> parse,
                             std::string_view response_invalid) {
  auto checked = editor::sidecar::source_detail_path(session_id, page, source_id, revision, 0);
  if (!checked) return base::fail(std::move(checked.error()));
  const base::JsonValue body{{"page", page}, {"sourceId", source_id}, {"revision", revision}};
  return post_typed(app, session_id, rest, body, parse, response_invalid);
}

}  // namespace

JsonResult editor_sources(Application& app, EditorSidecarState& /*state*/, std::string session_id,
                          std::uint64_t page, std::uint64_t offset,
                          std::optional<std::string> revision) {
  return get_typed(app, editor::sidecar::source_inventory_path(session_id, page, offset, revision),
                   &types::parse_editor_source_inventory, types::kSourceInventoryResponseInvalid);
}

JsonResult editor_source_detail(Application& app, EditorSidecarState& /*state*/,
                                std::string session_id, std::uint64_t page, std::string source_id,
                                std::string revision, std::uint64_t offset) {
  return get_typed(
      app, editor::sidecar::source_detail_path(session_id, page, source_id, revision, offset),
      &types::parse_editor_source_detail, kSourceDetailResponseInvalid);
}

JsonResult editor_source_delete_prepare(Application& app, EditorSidecarState& /*state*/,
                                        std::string session_id, std::uint64_t page,
                                        std::string source_id, std::string revision) {
  return post_about_source(
      app, session_id, page, source_id, revision, {"sources", "delete", "prepare"},
      &types::parse_source_delete_preparation, types::kSourceDeleteResponseInvalid);
}

JsonResult editor_source_delete_commit(Application& app, EditorSidecarState& /*state*/,
                                       std::string session_id, std::string confirmation_id,
                                       bool confirmed) {
  if (auto checked = check_route_id(session_id, kSourceDeleteRequestInvalid); !checked) {
    return base::fail(std::move(checked.error()));
  }
  const base::JsonValue body{{"confirmationId", confirmation_id}, {"confirmed", confirmed}};
  return post_typed(app, session_id, {"sources", "delete", "commit"}, body,
                    &types::parse_source_delete_commit, types::kSourceDeleteResponseInvalid);
}

JsonResult editor_unknown_unicode_inspect(Application& app, EditorSidecarState& /*state*/,
                                          std::string session_id, std::uint64_t page,
                                          std::string source_id, std::string revision) {
  return post_about_source(
      app, session_id, page, source_id, revision, {"sources", "unicode", "inspect"},
      &types::parse_unknown_unicode_inspection, types::kUnknownUnicodeResponseInvalid);
}

}  // namespace wendle::commands
