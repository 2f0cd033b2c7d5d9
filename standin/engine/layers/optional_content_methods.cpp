#include "standin/engine/layers/optional_content_methods.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "base/base64.hpp"
#include "kelvor/sidecar/v2/optional_content.pb.h"
#include "standin/engine/calls/candidate_changes.hpp"
#include "standin/engine/layers/document_layers.hpp"
#include "standin/engine/layers/optional_content_state.hpp"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/pages/page_thumbnail.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/page_text_units.hpp"
#include "standin/engine/sessions/revision_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// A fully transparent 1 x 1 PNG in Base64: the picture of every group's layer (this engine does
// not take objects out of a page's drawing).
constexpr int kMostDragGroups = 8;

constexpr const char* kLayerPictureBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR4nGNgAAIAAAUAAXpeqz8AAAAASUVORK5CYII=";

struct LayerStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<CandidateStore> candidates;
  std::shared_ptr<OptionalContentStore> views;
};

DetailedRefusal unfit_layer_request(const std::string& request_id, std::string field) {
  return detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request does not fit the layers",
                          "editor_request_invalid", request_id, std::move(field));
}

DetailedRefusal page_out_of_range(const std::string& request_id, std::string field) {
  return detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                          "editor_page_out_of_range", request_id, std::move(field));
}

// A revision the command names that is not the one it must be.
DetailedRefusal named_revision_conflict(const std::string& request_id, std::string field,
                                        const std::string& named, const std::string& actual) {
  auto refused =
      detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION, "the revision is not the current one",
                       "editor_revision_conflict", request_id, std::move(field));
  refused.detail.set_expected_revision(named);
  refused.detail.set_actual_revision(actual);
  return refused;
}

// The revision a read names, when the session keeps it.
std::expected<KeptRevision, DetailedRefusal> read_revision(const SessionStore& sessions,
                                                           const v2::SnapshotRef& snapshot) {
  if (!sessions.summary(snapshot.session_id())) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such session",
                                            "editor_session_not_found"));
  }
  auto kept = sessions.kept(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!kept) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such revision",
                                            "editor_revision_not_found", {}, "snapshot"));
  }
  return *kept;
}

// The layers of `revision` and the members of `page`; a document qpdf cannot read has none, and
// nor has one whose catalog names no optional content, which the reading opened with the session
// already knows: the document is then not read again (its cross-reference table alone takes qpdf
// milliseconds to read for a long document).
DocumentLayers layers_of(const KeptRevision& revision, std::uint32_t page) {
  const auto named = names_optional_content(*revision.content);
  if (named && !*named) return DocumentLayers{};
  return read_document_layers(all_bytes(*revision.content), page).value_or(DocumentLayers{});
}

bool has_layer(const DocumentLayers& layers, const std::string& layer_id) {
  return std::ranges::any_of(
      layers.layers, [&](const DocumentLayer& layer) { return layer.layer_id == layer_id; });
}

// The changing calls' common checks: the snapshot names the current revision, the command names
// the same one, and the session keeps it. Gives the kept revision.
std::expected<KeptRevision, DetailedRefusal> current_base(const SessionStore& sessions,
                                                          const v2::OperationContext& context,
                                                          const std::string& command_revision) {
  if (auto conflict = revision_conflict(sessions, context)) return std::unexpected(*conflict);
  const std::string& current = context.snapshot().artifact_revision_id();
  if (command_revision != current) {
    return std::unexpected(named_revision_conflict(
        context.request_id(), "command.expected_revision", command_revision, current));
  }
  return snapshot_revision(sessions, context);
}

// Every key of `states` names a layer of the document.
bool names_layers(const google::protobuf::Map<std::string, bool>& states,
                  const DocumentLayers& layers) {
  for (const auto& [layer_id, shown] : states) {
    if (!has_layer(layers, layer_id)) return false;
  }
  return true;
}

grpc::Status list_layers(const LayerStores& stores, const v2::LayerListRequest& request,
                         v2::DtoOptionalContentState& reply) {
  const auto& snapshot = request.snapshot();
  auto revision = read_revision(*stores.sessions, snapshot);
  if (!revision) return status_of(revision.error());
  if (request.page() >= revision->page_count) return status_of(page_out_of_range({}, "page"));
  reply = layer_state(snapshot.artifact_revision_id(), stores.views->view(snapshot.session_id()),
                      request.page(), layers_of(*revision, request.page()));
  return grpc::Status::OK;
}

ChangeOutcome<v2::DtoOptionalContentState> set_view(const LayerStores& stores,
                                                    const v2::LayerViewRequest& request) {
  const auto& context = request.context();
  const auto& command = request.command();
  auto base = current_base(*stores.sessions, context, command.expected_revision());
  if (!base) return std::unexpected(base.error());
  if (command.page() >= base->page_count) {
    return std::unexpected(page_out_of_range(context.request_id(), "command.page"));
  }
  if (command.has_config_id() && command.config_id() != kDefaultConfigId) {
    return std::unexpected(unfit_layer_request(context.request_id(), "command.config_id"));
  }
  const auto& states = command.states().items();
  const DocumentLayers layers = layers_of(*base, command.page());
  if (!names_layers(states, layers)) {
    return std::unexpected(unfit_layer_request(context.request_id(), "command.states"));
  }

  // A reset or a named configuration starts from the configuration's states; the switches asked
  // for come on top.
  auto changed = stores.views->change_view(context.snapshot().session_id(),
                                           command.expected_view_revision(), [&](LayerView& view) {
                                             if (command.reset() || command.has_config_id())
                                               view.show_defaults();
                                             for (const auto& [layer_id, shown] : states)
                                               view.shown[layer_id] = shown;
                                           });
  if (!changed) {
    return std::unexpected(
        named_revision_conflict(context.request_id(), "command.expected_view_revision",
                                command.expected_view_revision(), changed.error()));
  }
  // The view is no artifact: the receipt names no revision.
  return Change<v2::DtoOptionalContentState>{
      layer_state(context.snapshot().artifact_revision_id(), *changed, command.page(), layers),
      std::nullopt};
}

// `field` when `misfit`, else none.
std::optional<std::string> misfit_if(bool misfit, const char* field) {
  return misfit ? std::optional<std::string>(field) : std::nullopt;
}

// The complete new order: each layer of the document exactly once.
bool is_complete_order(const google::protobuf::RepeatedPtrField<std::string>& order,
                       const DocumentLayers& layers) {
  const std::set<std::string> listed(order.begin(), order.end());
  return order.size() == static_cast<int>(layers.layers.size()) &&
         listed.size() == layers.layers.size() &&
         std::ranges::all_of(listed, [&](const std::string& id) { return has_layer(layers, id); });
}

// The first field that does not fit the action: each action needs its own fields, naming layers
// the document has. None when the command fits.
std::optional<std::string> misfit_field(const v2::DtoOptionalContentUpdateRequest& command,
                                        const DocumentLayers& layers) {
  const std::string& action = command.action();
  const bool unknown_layer = !has_layer(layers, command.layer_id());
  if (action == "create") return misfit_if(command.name().empty(), "command.name");
  if (action == "delete") {
    if (unknown_layer) return "command.layer_id";
    return misfit_if(!command.has_delete_mode(), "command.delete_mode");
  }
  if (action == "rename") {
    if (unknown_layer) return "command.layer_id";
    return misfit_if(command.name().empty(), "command.name");
  }
  if (action == "reorder")
    return misfit_if(!is_complete_order(command.order().items(), layers), "command.order");
  if (action == "set_default") {
    const auto& states = command.states().items();
    return misfit_if(states.empty() || !names_layers(states, layers), "command.states");
  }
  // Moving content into or out of a layer is not one of the engine's changes.
  return "command.action";
}

LayerChange change_of(const v2::DtoOptionalContentUpdateRequest& command) {
  LayerChange change;
  change.action = command.action();
  change.layer_id = command.layer_id();
  change.name = command.name();
  for (const auto& [id, shown] : command.states().items()) change.states[id] = shown;
  change.order.assign(command.order().items().begin(), command.order().items().end());
  change.delete_content = command.delete_mode() == "delete_content";
  return change;
}

ChangeOutcome<v2::DtoEditorTextPreviewResult> preview_update(
    const LayerStores& stores, const v2::LayerUpdateRequest& request) {
  const auto& context = request.context();
  const auto& command = request.command();
  auto base = current_base(*stores.sessions, context, command.expected_revision());
  if (!base) return std::unexpected(base.error());
  if (auto field = misfit_field(command, layers_of(*base, 0))) {
    return std::unexpected(unfit_layer_request(context.request_id(), std::move(*field)));
  }
  auto changed = changed_layers_document(all_bytes(*base->content), change_of(command));
  if (!changed) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the document's layers cannot be changed",
                                            "editor_document_unreadable", context.request_id()));
  }
  KeptRevision revision{stored_content(std::move(*changed)), base->page_count};
  Candidate candidate = stores.candidates->add(Candidate{{},
                                                         {},
                                                         context.snapshot().session_id(),
                                                         context.snapshot().artifact_revision_id(),
                                                         CandidateKind::layer,
                                                         command.action(),
                                                         std::move(revision)});
  return preview_change(candidate);
}

void add_drag_layer(v2::DtoEditorDragLayers& reply, const std::string* key, int z,
                    std::string png_base64 = kLayerPictureBase64) {
  auto& layer = *reply.mutable_layers()->add_items();
  if (key) {
    layer.mutable_key()->set_case_2(*key);
  } else {
    layer.mutable_key()->mutable_case_1();
  }
  layer.set_z(z);
  layer.set_png(std::move(png_base64));
}

// The rest of the page beneath the groups: this engine leaves the groups' objects in it, so it is
// the whole page, drawn at the scale asked for (the transparent picture when poppler cannot draw
// it), and the groups' own layers hold nothing; stacked, the layers are the page either way.
std::string whole_page_base64(const KeptRevision& revision, std::uint32_t page, double scale) {
  auto png = page_picture_png_at(*whole_bytes(*revision.content), page, scale);
  return png ? base::base64_encode(*png) : kLayerPictureBase64;
}

grpc::Status get_drag_layers(const LayerStores& stores, const v2::DragLayersRequest& request,
                             v2::DtoEditorDragLayers& reply) {
  const auto& snapshot = request.snapshot();
  const auto& command = request.command();
  auto revision = read_revision(*stores.sessions, snapshot);
  if (!revision) return status_of(revision.error());
  if (command.revision() != snapshot.artifact_revision_id()) {
    return status_of(named_revision_conflict({}, "command.revision", command.revision(),
                                             snapshot.artifact_revision_id()));
  }
  // Layers are drawn under the current view only, never an older one.
  const LayerView view = stores.views->view(snapshot.session_id());
  if (command.view_revision() != view.view_revision) {
    return status_of(named_revision_conflict({}, "command.view_revision", command.view_revision(),
                                             view.view_revision));
  }
  if (command.page() >= revision->page_count)
    return status_of(page_out_of_range({}, "command.page"));
  if (!std::isfinite(command.scale()) || command.scale() <= 0) {
    return status_of(unfit_layer_request({}, "command.scale"));
  }
  // A projection moves 1 to 8 groups of objects; with none there is nothing to project.
  const auto& groups = command.groups().items();
  if (groups.empty() || groups.size() > kMostDragGroups) {
    return status_of(unfit_layer_request({}, "command.groups"));
  }

  reply.set_revision(snapshot.artifact_revision_id());
  reply.set_view_revision(view.view_revision);
  reply.set_page(command.page());
  // The rest of the page lies behind the groups, which stack in the order they were asked for.
  add_drag_layer(reply, nullptr, 0, whole_page_base64(*revision, command.page(), command.scale()));
  int z = 0;
  for (const auto& group : groups) add_drag_layer(reply, &group.key(), ++z);
  return grpc::Status::OK;
}

}  // namespace

void add_optional_content_methods(MethodTable& table, const ChangingStores& changing,
                                  std::shared_ptr<CandidateStore> candidates,
                                  std::shared_ptr<OptionalContentStore> views) {
  const LayerStores stores{changing.sessions, std::move(candidates), std::move(views)};
  table.emplace(
      path_of<services::OptionalContentService>("ListLayers"),
      typed_method<v2::LayerListRequest, v2::DtoOptionalContentState>(
          [stores](const v2::LayerListRequest& request, v2::DtoOptionalContentState& reply) {
            return list_layers(stores, request, reply);
          }));
  table.emplace(path_of<services::OptionalContentService>("GetDragLayers"),
                typed_method<v2::DragLayersRequest, v2::DtoEditorDragLayers>(
                    [stores](const v2::DragLayersRequest& request, v2::DtoEditorDragLayers& reply) {
                      return get_drag_layers(stores, request, reply);
                    }));
  add_changing_method<services::OptionalContentService, v2::LayerViewRequest,
                      v2::DtoOptionalContentState>(
      table, "SetView", changing,
      [stores](const v2::LayerViewRequest& request) { return set_view(stores, request); });
  add_changing_method<services::OptionalContentService, v2::LayerUpdateRequest,
                      v2::DtoEditorTextPreviewResult>(
      table, "PreviewUpdate", changing,
      [stores](const v2::LayerUpdateRequest& request) { return preview_update(stores, request); });
}

}  // namespace wendle::standin
