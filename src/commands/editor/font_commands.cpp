/*
 * Serves the font commands along two paths. The catalog and the installed fonts are fetched from
 * the sidecar with GET, unwrapped to text by json_text_of, parsed into typed records and encoded
 * anew, so a reply of the wrong shape ends as an error code. Imports, deletions and reference
 * updates go to the font library functions, which get the library folder as a callable. Deletions
 * and reference updates also take the sidecar state: a deletion may come back deferred, and a
 * later reference update reports those it let happen.
 */
#include "commands/editor/font_commands.hpp"

#include <cstdio>
#include <utility>

#include "app/sidecar/library_folders.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "editor/sidecar/font_library.hpp"
#include "platform/system_font_folders.hpp"
#include "types/editor_font_asset.hpp"
#include "types/editor_results.hpp"
#include "types/font_list_writers.hpp"
#include "types/reply_errors.hpp"
#include "types/system_font_response.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kSystemFontsPath = "/v1/editor/system-fonts";
// The font list can take the sidecar long to gather.
constexpr std::string_view kFontListPath = "/v1/editor/fonts";
// Used for the catalog route alone; the installed fonts route keeps kGetDeadline.
constexpr std::chrono::seconds kFontListDeadline{120};

// The folder is looked up when the library function calls this, not when the command builds it.
// The callable holds `app` by reference, so `app` must outlive it.
editor::sidecar::FontLibraryDir font_library_dir(Application& app) {
  return [&app] { return app::editor_font_library_dir(app); };
}

// The text of a JSON reply; a byte reply reads as nothing at all.
base::Result<std::string> json_text_of(editor::router::RouteAnswer answer) {
  if (!answer) return base::fail(std::move(answer.error()));
  auto* reply = std::get_if<editor::router::JsonReply>(&*answer);
  // No error is raised here: the empty text goes on to the caller's parser, so a refusal carries
  // that command's own response code.
  if (reply == nullptr) return std::string();
  return std::move(reply->text);
}

JsonResult fonts_body(const SidecarAccess& sidecar) {
  auto text = json_text_of(route_to_sidecar(
      sidecar, {.method = "GET", .path = kFontListPath, .deadline = kFontListDeadline}));
  if (!text) return base::fail(std::move(text.error()));
  auto fonts = types::parse_font_catalog(*text);
  if (!fonts) {
    // The reader's message goes to standard error alone and the caller gets the bare code, whereas
    // editor_system_fonts attaches the message to its error.
    std::fprintf(stderr, "font catalog response schema invalid: %s\n",
                 fonts.error().display().c_str());
    return base::fail(types::kEditorFontsResponseInvalid);
  }
  return JsonText{types::encode_editor_font_asset_list(*fonts)};
}

}  // namespace

JsonResult editor_fonts(Application& app, app::EditorSidecarState& state) {
  // Access to the sidecar is borrowed before the task begins and captured by value, so the body
  // does not use `state` itself.
  return run_task_body(app, kEditorFontsFailed,
                       [sidecar = borrow_sidecar(app, state)] { return fonts_body(sidecar); });
}

JsonResult editor_system_fonts(Application& app, app::EditorSidecarState& state) {
  const SidecarAccess sidecar = borrow_sidecar(app, state);
  auto text = json_text_of(route_to_sidecar(
      sidecar, {.method = "GET", .path = kSystemFontsPath, .deadline = kGetDeadline}));
  if (!text) return base::fail(std::move(text.error()));
  auto response = types::parse_system_font_response(*text);
  if (!response) {
    return base::fail(types::kEditorSystemFontsResponseInvalid, response.error().display());
  }
  // Only the `fonts` member is encoded, which drops the reply's wrapper and leaves the bare array.
  return JsonText{types::encode_editor_system_font_candidate_list(response->fonts)};
}

JsonResult editor_import_font_file(Application& app, app::EditorSidecarState&,
                                   std::string font_path) {
  auto imported = editor::sidecar::import_font_from_path(font_path, font_library_dir(app));
  if (!imported) return base::fail(std::move(imported.error()));
  return app::json_null();
}

JsonResult editor_import_system_font(Application& app, app::EditorSidecarState&,
                                     std::string font_id) {
  // The folders are worked out from the environment on each call; nothing is kept here between
  // imports.
  const auto folders = platform::system_font_folders(platform::UserFolders::from_environment());
  auto imported = editor::sidecar::import_system_font(folders, font_id, font_library_dir(app));
  if (!imported) return base::fail(std::move(imported.error()));
  return app::json_null();
}

JsonResult editor_delete_font(Application& app, app::EditorSidecarState& state,
                              std::string asset_id) {
  auto deletion = editor::sidecar::delete_font_asset(state, asset_id, font_library_dir(app));
  if (!deletion) return base::fail(std::move(deletion.error()));
  // Every outcome other than deferred is reported as deleted, so an outcome added to the library's
  // enum needs a case of its own here.
  const types::FontDeleteResult result{.status =
                                           *deletion == editor::sidecar::FontDeletion::deferred
                                               ? types::FontDeletion::deferred
                                               : types::FontDeletion::deleted};
  return record_json(result);
}

JsonResult editor_set_font_references(Application& app, app::EditorSidecarState& state,
                                      std::string session_id, std::vector<std::string> asset_ids) {
  auto deleted =
      editor::sidecar::set_font_references(state, session_id, asset_ids, font_library_dir(app));
  if (!deleted) return base::fail(std::move(deleted.error()));
  return record_json(types::FontReferenceUpdate{.deleted_asset_ids = std::move(*deleted)});
}

}  // namespace wendle::commands
