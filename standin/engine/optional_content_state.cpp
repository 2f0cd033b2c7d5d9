/*
 * Builds the message that describes the fixed layers on one page. layer_state fills the general
 * fields and the default configuration, then walks kFixedLayers once, adding a group, a member and
 * a visibility entry for each. All three take their shown flag from the same element of the view,
 * so they cannot disagree.
 */
#include "standin/engine/optional_content_state.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

void fill_group(v2::DtoOptionalContentStateGroupsItem& group, const FixedLayer& layer, bool shown) {
  group.set_layer_id(layer.layer_id);
  group.set_name(layer.name);
  group.mutable_state()->set_case_2(shown);
  group.mutable_default_state()->set_case_2(layer.shown_by_default);
  group.set_locked(false);
  group.set_toggleable(true);
  group.set_member_count(1);
}

void fill_default_configuration(v2::DtoOptionalContentStateConfigurationsItem& configuration) {
  configuration.set_config_id(kDefaultConfigId);
  configuration.set_name("Default");
  configuration.set_default_(true);
  configuration.set_complete(true);
  // The order follows kFixedLayers, the same sequence in which the groups and members are added.
  auto& order = *configuration.mutable_order()->mutable_case_4();
  for (const FixedLayer& layer : kFixedLayers) {
    order.add_items()->mutable_case_2()->set_layer_id(layer.layer_id);
  }
}

void fill_member(v2::DtoOptionalContentStateMembersItem& member, std::uint32_t page,
                 std::size_t index, bool shown) {
  member.set_member_id("member-" + std::to_string(page) + "-" + std::to_string(index + 1));
  member.mutable_target_id()->set_case_2(layer_target_id(page, index));
  member.set_page(page);
  member.set_kind("text");
  member.set_text(kFixedLayers[index].name);
  // Calling the mutable accessor marks the field as present even though nothing is put in it.
  member.mutable_dependencies();
  // The member is shown exactly when its layer is.
  member.mutable_expression()->set_case_1(kFixedLayers[index].layer_id);
  member.mutable_visible()->set_case_2(shown);
  member.set_complete(true);
}

}  // namespace

// The index counts from 0 and the id from 1: page 3, index 1 gives "target-3-2". Members and
// visibility keys both use this function, which is what lets one be matched to the other.
std::string layer_target_id(std::uint32_t page, std::size_t index) {
  return "target-" + std::to_string(page) + "-" + std::to_string(index + 1);
}

v2::DtoOptionalContentState layer_state(const std::string& revision, const LayerView& view,
                                        std::uint32_t page) {
  v2::DtoOptionalContentState state;
  state.set_revision(revision);
  state.set_view_revision(view.view_revision);
  state.set_config_id(view.config_id);
  state.set_complete(true);
  state.mutable_reasons();
  state.set_page(page);
  state.set_can_modify(true);
  fill_default_configuration(*state.mutable_configurations()->add_items());
  auto& visibility = *state.mutable_visibility()->mutable_items();
  // view.shown is indexed without a check, so it must have an element for each fixed layer.
  for (std::size_t i = 0; i < kFixedLayers.size(); ++i) {
    fill_group(*state.mutable_groups()->add_items(), kFixedLayers[i], view.shown[i]);
    fill_member(*state.mutable_members()->add_items(), page, i, view.shown[i]);
    visibility[layer_target_id(page, i)].set_case_2(view.shown[i]);
  }
  return state;
}

}  // namespace wendle::standin
