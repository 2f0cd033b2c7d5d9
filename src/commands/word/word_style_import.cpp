#include "commands/word/word_style_import.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/shell/file_pickers.hpp"
#include "base/base64.hpp"
#include "commands/word/word_conversion_request.hpp"
#include "commands/word/word_errors.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/output_ids.hpp"
#include "platform/read_file_if_present.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

using types::kConversionStyleInvalid;

// The second id of the shared check: a style import names no task of its own.
constexpr std::string_view kStyleId = "style";

// The whole file, after its extension and size are checked. The file system's reason for a
// failure is not passed on: the style's codes replace it.
base::Result<std::string> read_style_file(const std::filesystem::path& path) {
  if (!editor::sidecar::has_extension(path.native(), "docx"))
    return base::fail(kConversionStyleTooLarge);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return base::fail(kConversionStyleInvalid);
  if (size > kWordStyleMaxBytes) return base::fail(kConversionStyleTooLarge);
  // The limit holds for the read too: a file that grew since its size was read is not sent whole.
  auto read = platform::read_file_if_present(path, kWordStyleMaxBytes);
  if (!read || !*read) return base::fail(kConversionStyleInvalid);
  return std::move(**read);
}

base::JsonValue style_body(std::string_view bytes) {
  return base::JsonValue{{"data", base::base64_encode(bytes)}};
}

}  // namespace

base::Result<std::optional<types::WordStyle>> import_word_style(Application& app,
                                                                const SidecarAccess& sidecar,
                                                                std::string_view session_id) {
  using Status = app::FileDialogResult::Status;
  const app::PickedPath picked = app::pick_word_style_reference(app);
  if (picked.status == Status::failed) return base::fail(kConversionStyleInvalid);
  if (picked.status == Status::cancelled) return std::nullopt;

  if (auto ids = editor::sidecar::validate_output_ids(session_id, kStyleId); !ids)
    return base::fail(std::move(ids.error()));
  auto bytes = read_style_file(picked.path);
  if (!bytes) return base::fail(std::move(bytes.error()));
  const base::JsonValue body = style_body(*bytes);

  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto path = editor::router::session_route_path(session_id, {"conversion-styles"});
  if (!path) return base::fail(std::move(path.error()));
  auto style = record_reply(
      send_route(*client,
                 {.method = "POST", .path = *path, .body = &body, .deadline = kWordDeadline}),
      &types::parse_word_style, kConversionStyleInvalid);
  if (!style) return base::fail(std::move(style.error()));
  return std::optional<types::WordStyle>(std::move(*style));
}

}  // namespace wendle::commands
