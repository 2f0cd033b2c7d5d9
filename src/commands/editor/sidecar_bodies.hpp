// The one-exchange bodies that many editor commands share: make sure a sidecar client is there,
// send one internal request through the router, and hand back its answer; and the builders of
// the source-list paths. Every id that goes into a path is checked first, so a malformed one
// never starts the sidecar or reaches it. Errors of ensure_sidecar_client, of the router and of
// the byte stream pass through unchanged; nothing is retried here.
//
// The request bodies block until the answer is there: worker threads only. The path builders are
// pure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "editor/sidecar/sidecar_manager_state.hpp"

namespace wendle::types {
struct OptionalContentRequest;  // types/optional_content_request.hpp
}  // namespace wendle::types

namespace wendle::editor::sidecar {

inline constexpr std::string_view kOptionalContentRequestInvalid =
    "optional_content_request_invalid";
inline constexpr std::string_view kOptionalContentResponseInvalid =
    "optional_content_response_invalid";
inline constexpr std::string_view kImageAssetInvalid = "editor_image_asset_invalid";
inline constexpr std::string_view kPageOutputIdInvalid = "page_output_id_invalid";
inline constexpr std::string_view kSourceInventoryQueryInvalid = "source_inventory_query_invalid";

// The font list can take the sidecar long to gather; every other plain read gets the short time.
inline constexpr std::string_view kFontListPath = "/v1/editor/fonts";
inline constexpr std::chrono::seconds kFontListDeadline{120};
inline constexpr std::chrono::seconds kPlainGetDeadline{15};
inline constexpr std::chrono::seconds kOptionalContentDeadline{120};
inline constexpr std::chrono::seconds kImageAssetDeadline{15};
inline constexpr std::chrono::seconds kPageOutputDeadline{120};

// Source lists are read in pages of this many entries.
inline constexpr std::uint64_t kSourcePageSize = 50;

// GET of `path` through the router: kFontListDeadline when the path is exactly kFontListPath,
// else kPlainGetDeadline. The answer's text (a byte route's bytes as they came).
[[nodiscard]] base::Result<std::string> sidecar_get(SidecarManagerState& state,
                                                    const SidecarStartSetup& setup,
                                                    std::string_view path);
// The same operation, for the bodies that run as tasks of their own.
[[nodiscard]] base::Result<std::string> sidecar_get_for_bodies(SidecarManagerState& state,
                                                               const SidecarStartSetup& setup,
                                                               std::string_view path);

// The layer panel's exchanges: "list" is a GET of the page's layer state, "view" and "preview"
// POST the request (its JSON text as the body). The session id must be 1 to 128 ASCII letters,
// digits, "-" and "_", else "optional_content_request_invalid" before anything else; an action
// other than the three is the same code once the client is there, before anything is sent. The
// answer as a JSON value; an answer that is not one JSON value is
// "optional_content_response_invalid".
[[nodiscard]] base::Result<base::JsonValue> optional_content_request(
    SidecarManagerState& state, const SidecarStartSetup& setup, std::string_view session_id,
    std::string_view action, std::uint64_t page,
    const std::optional<types::OptionalContentRequest>& request);

// "image-local-" and 64 hexadecimal digits of either case.
[[nodiscard]] bool is_image_asset_id(std::string_view id);

// The bytes of a library image: the id is checked ("editor_image_asset_invalid") before the
// client is ensured, then read as fetch_image_asset_info does with the bytes asked for.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_image_asset_bytes(
    SidecarManagerState& state, const SidecarStartSetup& setup, std::string_view asset_id);

// A library image, checked first ("editor_image_asset_invalid"): with `bytes`, its whole file
// through the resource byte stream (a ByteReply); without, its information as JSON text (a
// JsonReply). Either within kImageAssetDeadline.
[[nodiscard]] base::Result<router::RouteReply> fetch_image_asset_info(const SidecarClient& client,
                                                                      std::string_view asset_id,
                                                                      bool bytes);

// The PDF of a prepared page output. The session id and the output id must each be 1 to 128 ASCII
// letters, digits, "-" and "_", else "page_output_id_invalid" and nothing is sent.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> fetch_page_output_pdf(
    const SidecarClient& client, std::string_view session_id, std::string_view output_id);

// "/v1/editor/sessions/{session}/pages/{page}/sources?offset={offset}&limit=50", with
// "&revision={revision}" when one is given. "source_inventory_query_invalid" for a malformed
// session id, a revision that is not 64 hexadecimal digits, or an offset other than 0 without a
// revision.
[[nodiscard]] base::Result<std::string> source_inventory_path(
    std::string_view session_id, std::uint64_t page, std::uint64_t offset,
    std::optional<std::string_view> revision);

// "/v1/editor/sessions/{session}/pages/{page}/sources/{source}?revision={revision}&offset=
// {offset}". "source_inventory_query_invalid" for a malformed session id, or a revision or source
// id that is not 64 hexadecimal digits.
[[nodiscard]] base::Result<std::string> source_detail_path(std::string_view session_id,
                                                           std::uint64_t page,
                                                           std::string_view source_id,
                                                           std::string_view revision,
                                                           std::uint64_t offset);

}  // namespace wendle::editor::sidecar
