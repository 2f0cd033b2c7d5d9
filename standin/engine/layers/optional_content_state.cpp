/*
 * Builds the layer state of one page as a protobuf message and keeps nothing between calls.
 * layer_state resolves the shown state of the layers once, through shown_states and layer_shown,
 * and uses that one map for both the groups and the members' visibility, so the two cannot
 * disagree.
 */
#include "standin/engine/layers/optional_content_state.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

void fill_group(v2::DtoOptionalContentStateGroupsItem& group, const DocumentLayer& layer,
                bool shown, std::uint32_t members) {
  group.set_layer_id(layer.layer_id);
  group.set_name(layer.name);
  group.mutable_state()->set_case_2(shown);
  group.mutable_default_state()->set_case_2(layer.shown_by_default);
  group.set_locked(layer.locked);
  group.set_toggleable(!layer.locked);
  group.set_member_count(members);
}

void fill_default_configuration(v2::DtoOptionalContentStateConfigurationsItem& configuration,
                                const DocumentLayers& layers) {
  configuration.set_config_id(kDefaultConfigId);
  configuration.set_name("Default");
  configuration.set_default_(true);
  configuration.set_complete(true);
  auto& order = *configuration.mutable_order()->mutable_case_4();
  for (const DocumentLayer& layer : layers.layers) {
    order.add_items()->mutable_case_2()->set_layer_id(layer.layer_id);
  }
}

}  // namespace

// An entry in the view wins over the layer's default; a layer without one follows its default, so
// clearing view.shown brings the defaults back.
bool layer_shown(const DocumentLayer& layer, const LayerView& view) {
  auto found = view.shown.find(layer.layer_id);
  return found == view.shown.end() ? layer.shown_by_default : found->second;
}

// Walks the document's layers, not the view's entries, so an id in the view that names no layer
// here gets no state.
std::map<std::string, bool> shown_states(const DocumentLayers& layers, const LayerView& view) {
  std::map<std::string, bool> states;
  for (const DocumentLayer& layer : layers.layers)
    states[layer.layer_id] = layer_shown(layer, view);
  return states;
}

v2::DtoOptionalContentState layer_state(const std::string& revision, const LayerView& view,
                                        std::uint32_t page, const DocumentLayers& layers) {
  v2::DtoOptionalContentState state;
  state.set_revision(revision);
  state.set_view_revision(view.view_revision);
  state.set_config_id(view.config_id);
  state.set_complete(true);
  // A protobuf mutable accessor marks its field present even when nothing is added, so a document
  // without layers or a page without members answers empty lists, not absent ones.
  state.mutable_reasons();
  state.set_page(page);
  state.set_can_modify(true);
  state.mutable_groups();
  state.mutable_members();
  state.mutable_visibility();
  fill_default_configuration(*state.mutable_configurations()->add_items(), layers);
  const auto shown = shown_states(layers, view);
  for (const DocumentLayer& layer : layers.layers) {
    std::uint32_t members = 0;
    for (const LayerMember& member : layers.members) {
      // A member that names the layer twice still counts once.
      if (std::ranges::find(member.layer_ids, layer.layer_id) != member.layer_ids.end()) ++members;
    }
    fill_group(*state.mutable_groups()->add_items(), layer, shown.at(layer.layer_id), members);
  }
  auto& visibility = *state.mutable_visibility()->mutable_items();
  for (std::size_t i = 0; i < layers.members.size(); ++i) {
    const LayerMember& found = layers.members[i];
    bool visible = true;
    // Layers a and b with states true and false give false. The contains check keeps at() from
    // throwing: a member naming an unknown layer is hidden, and one naming no layer stays visible.
    for (const auto& id : found.layer_ids) visible = visible && shown.contains(id) && shown.at(id);
    auto& member = *state.mutable_members()->add_items();
    // Numbered by position from 1, so the first member of page 3 is "member-3-1"; reordering the
    // members changes their ids.
    member.set_member_id("member-" + std::to_string(page) + "-" + std::to_string(i + 1));
    member.mutable_target_id()->set_case_2(found.target_id);
    member.set_page(page);
    member.set_kind(found.kind);
    member.set_text("");
    for (const auto& id : found.layer_ids) member.mutable_dependencies()->add_items(id);
    // Shown when every layer it depends on is: an "And" of them, or the one layer itself.
    if (found.layer_ids.size() == 1) {
      member.mutable_expression()->set_case_1(found.layer_ids.front());
    } else {
      // Operator first, then operands: layers a and b give ["And", "a", "b"].
      auto& all = *member.mutable_expression()->mutable_case_3();
      all.add_items()->set_case_1("And");
      for (const auto& id : found.layer_ids) all.add_items()->set_case_1(id);
    }
    member.mutable_visible()->set_case_2(visible);
    member.set_complete(true);
    // Keyed by target id, so members sharing a target share one entry, which holds the last one's
    // value.
    visibility[found.target_id].set_case_2(visible);
  }
  return state;
}

}  // namespace wendle::standin
