/*
 * Carries out single exchanges with the sidecar and builds the paths for source lists. Functions
 * that start from the manager state get a client from ensure_sidecar_client first; those that are
 * handed a client go straight to the request. Most requests pass through one send helper, and the
 * reply, either JSON text or raw bytes, is then converted to the form the caller returns. The
 * bytes of library images take another way, through read_resource_bytes.
 */
#include "commands/sidecar_bodies.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "base/json_text_reader.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/output_ids.hpp"
#include "editor/sidecar/resource_stream.hpp"
#include "types/optional_content_request.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::string_view kImageAssetPrefix = "image-local-";
constexpr std::size_t kDigestDigits = 64;

// Accepts both cases, and the text is passed on as it was given, without folding it to one case.
bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length test also settles the empty text, for which all_of alone would be true. 63 or 65
// digits fail just as a wrong character does.
bool is_digest_text(std::string_view text) {
  return text.size() == kDigestDigits && std::ranges::all_of(text, is_hex_digit);
}

// The answer as text: a JSON route's text, a byte route's bytes.
std::string text_of(router::RouteReply reply) {
  // JSON text is moved out, while bytes have to be copied into a string; they are neither decoded
  // nor checked as UTF-8. Any reply that isn't a JsonReply is taken to be a ByteReply, so a third
  // alternative in the variant would make std::get throw.
  if (auto* json = std::get_if<router::JsonReply>(&reply)) return std::move(json->text);
  const auto& bytes = std::get<router::ByteReply>(reply);
  return std::string(bytes.begin(), bytes.end());
}

// The answer as bytes: a byte route's bytes, a JSON route's text.
std::vector<std::uint8_t> bytes_of(router::RouteReply reply) {
  // The mirror image of text_of: here the bytes are moved and the JSON text is copied.
  if (auto* bytes = std::get_if<router::ByteReply>(&reply)) return std::move(*bytes);
  const auto& text = std::get<router::JsonReply>(reply).text;
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Always asks for the whole answer, as the range stays empty. Method, path and body are views, so
// the strings behind them must outlive the call. Deadlines given in seconds convert to nanoseconds
// without loss.
router::RouteAnswer send(const SidecarClient& client, std::string_view method,
                         std::string_view path, std::optional<std::string_view> body,
                         std::chrono::nanoseconds deadline) {
  return router::route_sidecar_request({.client = client,
                                        .method = method,
                                        .path = path,
                                        .body = body,
                                        .range = std::nullopt,
                                        .deadline = deadline});
}

// `path` goes out as given, with no check here, so whoever builds it must have checked the ids in
// it.
base::Result<std::string> get_through_router(SidecarManagerState& state,
                                             const SidecarStartSetup& setup,
                                             std::string_view path) {
  auto client = ensure_sidecar_client(state, setup);
  if (!client) return base::fail(std::move(client.error()));
  // The whole path is compared, so a font list path with a query added would get the short
  // deadline.
  const std::chrono::nanoseconds deadline =
      path == kFontListPath ? kFontListDeadline : kPlainGetDeadline;
  auto answer = send(*client, "GET", path, std::nullopt, deadline);
  if (!answer) return base::fail(std::move(answer.error()));
  return text_of(std::move(*answer));
}

// The layer route of `action`: the page's state for "list", the POST route of "view" and
// "preview"; "optional_content_request_invalid" for any other action.
base::Result<std::string> optional_content_path(std::string_view session_id,
                                                std::string_view action, std::uint64_t page) {
  // Starts as a failure, which an unknown action leaves in place. The test at the end then gives
  // that case and a refusal by session_route_path the same code.
  base::Result<std::string> path = base::fail(kOptionalContentRequestInvalid);
  if (action == "list") {
    const std::string page_text = std::to_string(page);
    // Only this route carries the page: page 4 becomes the query value page=4. For the other two
    // actions `page` has no effect on the path.
    path = router::session_route_path(session_id, {"optional-content"}, {{"page", page_text}});
  } else if (action == "view" || action == "preview") {
    path = router::session_route_path(session_id, {"optional-content", action});
  }
  if (!path) return base::fail(kOptionalContentRequestInvalid);
  return path;
}

}  // namespace

base::Result<std::string> sidecar_get(SidecarManagerState& state, const SidecarStartSetup& setup,
                                      std::string_view path) {
  return get_through_router(state, setup, path);
}

base::Result<std::string> sidecar_get_for_bodies(SidecarManagerState& state,
                                                 const SidecarStartSetup& setup,
                                                 std::string_view path) {
  return get_through_router(state, setup, path);
}

base::Result<base::JsonValue> optional_content_request(
    SidecarManagerState& state, const SidecarStartSetup& setup, std::string_view session_id,
    std::string_view action, std::uint64_t page,
    const std::optional<types::OptionalContentRequest>& request) {
  if (!is_valid_output_id(session_id)) return base::fail(kOptionalContentRequestInvalid);
  auto client = ensure_sidecar_client(state, setup);
  if (!client) return base::fail(std::move(client.error()));
  // Kept as a named string because send takes only a view of it, so the text has to stay alive
  // until the answer is there. Without a request it stays empty and no body is sent.
  std::optional<std::string> body;
  if (request) body = types::RecordIo<types::OptionalContentRequest>::to_text(*request);
  auto path = optional_content_path(session_id, action, page);
  if (!path) return base::fail(std::move(path.error()));

  // optional_content_path has already refused unknown actions, so whatever isn't "list" here is
  // "view" or "preview". Choosing the method before that check would turn an unknown action into a
  // POST.
  const std::string_view method = action == "list" ? "GET" : "POST";
  auto answer = send(*client, method, *path, body, kOptionalContentDeadline);
  if (!answer) return base::fail(std::move(answer.error()));
  // What counts is whether the text parses, not which kind of reply it came in. The parser's
  // message is kept as the detail of the error.
  auto value = base::parse_json_value(text_of(std::move(*answer)));
  if (!value) return base::fail(kOptionalContentResponseInvalid, value.error().message);
  return std::move(*value);
}

bool is_image_asset_id(std::string_view id) {
  // The prefix is tested first, so substr is never asked to start past the end of a shorter id,
  // where it would throw. A valid id has 12 + 64 = 76 characters.
  return id.starts_with(kImageAssetPrefix) && is_digest_text(id.substr(kImageAssetPrefix.size()));
}

base::Result<std::vector<std::uint8_t>> read_image_asset_bytes(SidecarManagerState& state,
                                                               const SidecarStartSetup& setup,
                                                               std::string_view asset_id) {
  // fetch_image_asset_info makes this check again, but only after a client exists; without it here
  // a malformed id could start the sidecar for nothing.
  if (!is_image_asset_id(asset_id)) return base::fail(kImageAssetInvalid);
  auto client = ensure_sidecar_client(state, setup);
  if (!client) return base::fail(std::move(client.error()));
  // Asking for bytes yields a ByteReply, so bytes_of below moves the file's contents instead of
  // copying them.
  auto reply = fetch_image_asset_info(*client, asset_id, true);
  if (!reply) return base::fail(std::move(reply.error()));
  return bytes_of(std::move(*reply));
}

base::Result<router::RouteReply> fetch_image_asset_info(const SidecarClient& client,
                                                        std::string_view asset_id, bool bytes) {
  if (!is_image_asset_id(asset_id)) return base::fail(kImageAssetInvalid);
  if (bytes) {
    auto read =
        read_resource_bytes(client, AssetKind::image, std::string(asset_id), kImageAssetDeadline);
    if (!read) return base::fail(std::move(read.error()));
    // Wrapped in a RouteReply so that both branches return the same type and callers can convert
    // the result with the same helpers.
    return router::RouteReply{std::move(*read)};
  }
  // Plain concatenation needs no escaping, because the id check leaves only the fixed prefix and
  // hexadecimal digits.
  const std::string path = "/v1/editor/images/" + std::string(asset_id) + "/info";
  return send(client, "GET", path, std::nullopt, kImageAssetDeadline);
}

base::Result<std::vector<std::uint8_t>> fetch_page_output_pdf(const SidecarClient& client,
                                                              std::string_view session_id,
                                                              std::string_view output_id) {
  // Both ids follow the same rule and share one code, so the answer doesn't tell which of them was
  // malformed.
  if (!is_valid_output_id(session_id) || !is_valid_output_id(output_id))
    return base::fail(kPageOutputIdInvalid);
  auto path = router::session_route_path(session_id, {"page-outputs", output_id, "pdf"});
  if (!path) return base::fail(kPageOutputIdInvalid);
  auto answer = send(client, "GET", *path, std::nullopt, kPageOutputDeadline);
  if (!answer) return base::fail(std::move(answer.error()));
  return bytes_of(std::move(*answer));
}

base::Result<std::string> source_inventory_path(std::string_view session_id, std::uint64_t page,
                                                std::uint64_t offset,
                                                std::optional<std::string_view> revision) {
  if (!is_valid_output_id(session_id)) return base::fail(kSourceInventoryQueryInvalid);
  // A later page of the list only makes sense within the revision its first page came from.
  if (offset != 0 && !revision) return base::fail(kSourceInventoryQueryInvalid);
  // At offset 0 the revision may be missing, but one that is given must be well formed there too.
  if (revision && !is_digest_text(*revision)) return base::fail(kSourceInventoryQueryInvalid);
  const std::string page_text = std::to_string(page);
  const std::string offset_text = std::to_string(offset);
  const std::string limit_text = std::to_string(kSourcePageSize);
  // The third batch of page 2 has offset 100 and limit 50, and names the revision that the first
  // batch came from.
  auto path = router::session_route_path(
      session_id, {"pages", page_text, "sources"},
      {{"offset", offset_text}, {"limit", limit_text}, {"revision", revision}});
  if (!path) return base::fail(kSourceInventoryQueryInvalid);
  return path;
}

base::Result<std::string> source_detail_path(std::string_view session_id, std::uint64_t page,
                                             std::string_view source_id, std::string_view revision,
                                             std::uint64_t offset) {
  // Borrows the checks of the list path and throws the path away. Passing offset 0 leaves the
  // session id and the revision as the only things that can fail; the real offset goes into the
  // path below.
  if (auto checked = source_inventory_path(session_id, page, 0, revision); !checked)
    return base::fail(std::move(checked.error()));
  if (!is_digest_text(source_id)) return base::fail(kSourceInventoryQueryInvalid);
  const std::string page_text = std::to_string(page);
  const std::string offset_text = std::to_string(offset);
  // Unlike the list path, this one sends no limit.
  auto path = router::session_route_path(session_id, {"pages", page_text, "sources", source_id},
                                         {{"revision", revision}, {"offset", offset_text}});
  if (!path) return base::fail(kSourceInventoryQueryInvalid);
  return path;
}

}  // namespace wendle::editor::sidecar
