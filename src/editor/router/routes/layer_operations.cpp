/*
 * Turns the query or body of a layer request into one typed sidecar request and sends it under the
 * caller's deadline. Each operation chains two steps, conversion and call, so the second runs only
 * if the first succeeded and the first error becomes the answer. The list and the drag projection
 * are sent with the snapshot, the view change and the preview with the operation context. The
 * functions keep no state between calls.
 */
#include "editor/router/routes/layer_operations.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "editor/codec/bridge_json.hpp"
#include "editor/router/query_number.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Layers = v2::rpc::OptionalContentService;

// The 0-based page of a layer list, 0 when the query names none. The value is passed on as
// written: whether the page exists is the sidecar's to say.
[[nodiscard]] base::Result<std::uint32_t> listed_page(const QueryMap& query) {
  // Only a successful read is mapped: no "page" gives 0, "page=3" gives 3, and a value that cannot
  // be read keeps its error instead of turning into page 0.
  return base::transform(optional_query_number(query, "page"),
                         [](std::optional<std::uint32_t> page) { return page.value_or(0); });
}

}  // namespace

base::Result<codec::ReplyText> route_optional_content(const sidecar::SidecarClient& client,
                                                      const v2::SnapshotRef& snapshot,
                                                      const QueryMap& query,
                                                      std::chrono::nanoseconds deadline) {
  // The lambda captures by reference, which holds because it runs before this function returns.
  return base::and_then(listed_page(query), [&](std::uint32_t page) {
    const v2::LayerListRequest request{.snapshot = snapshot, .page = page};
    return run_route_call<Layers::ListLayers>(client, request, deadline);
  });
}

// The body is converted before a request exists, so the context is used only for a body that fits
// the schema.
base::Result<codec::ReplyText> route_optional_content_view(const sidecar::SidecarClient& client,
                                                           const v2::OperationContext& context,
                                                           const base::JsonValue& body,
                                                           std::chrono::nanoseconds deadline) {
  // The command is taken by value so that it can be moved into the request rather than copied.
  return base::and_then(codec::bridge_from_json<v2::DtoOptionalContentViewRequest>(body),
                        [&](v2::DtoOptionalContentViewRequest command) {
                          const v2::LayerViewRequest request{.context = context,
                                                             .command = std::move(command)};
                          return run_route_call<Layers::SetView>(client, request, deadline);
                        });
}

// Differs from the view change in its schema and method: DtoOptionalContentUpdateRequest goes to
// PreviewUpdate. The two bodies are not interchangeable, though the surrounding steps are the
// same.
base::Result<codec::ReplyText> route_optional_content_preview(const sidecar::SidecarClient& client,
                                                              const v2::OperationContext& context,
                                                              const base::JsonValue& body,
                                                              std::chrono::nanoseconds deadline) {
  return base::and_then(codec::bridge_from_json<v2::DtoOptionalContentUpdateRequest>(body),
                        [&](v2::DtoOptionalContentUpdateRequest command) {
                          const v2::LayerUpdateRequest request{.context = context,
                                                               .command = std::move(command)};
                          return run_route_call<Layers::PreviewUpdate>(client, request, deadline);
                        });
}

// A POST that nevertheless carries the snapshot, like the list. The HTTP method therefore does not
// tell which operations need the operation context.
base::Result<codec::ReplyText> route_drag_layers(const sidecar::SidecarClient& client,
                                                 const v2::SnapshotRef& snapshot,
                                                 const base::JsonValue& body,
                                                 std::chrono::nanoseconds deadline) {
  return base::and_then(codec::bridge_from_json<v2::DtoEditorDragLayersRequest>(body),
                        [&](v2::DtoEditorDragLayersRequest command) {
                          // The revision used is the one in the snapshot passed in; this function
                          // does not compare it with the command.
                          const v2::DragLayersRequest request{.snapshot = snapshot,
                                                              .command = std::move(command)};
                          return run_route_call<Layers::GetDragLayers>(client, request, deadline);
                        });
}

}  // namespace wendle::editor::router
